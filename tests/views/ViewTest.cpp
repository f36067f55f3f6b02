#include "ViewTest.h"

namespace corvina {

ViewTest::~ViewTest() {
  platform.releaseAll();
  view_.reset();
  fakes::drainEvents();
}

ContentView& ViewTest::show(SheetFactory sheets) {
  if (!model_) startModel();
  view_ = std::make_unique<ContentView>(*model_, std::move(sheets));
  view_->resize(1080, 760);
  view_->show();
  fakes::drainEvents();
  return *view_;
}

}  // namespace corvina
