#pragma once

#include <QObject>

#include <utility>

namespace corvina {

// A field its owner publishes: the value, and the owner's signal that announces each change.
// Only a real change is stored and announced.
template <class T, class Owner>
class Published {
public:
  using Changed = void (Owner::*)();

  Published(Owner* owner, Changed changed, T initial = T{})
      : owner_(owner), changed_(changed), value_(std::move(initial)) {}

  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  const T& get() const noexcept { return value_; }

  void set(T value) {
    if (value == value_) return;
    value_ = std::move(value);
    emit(owner_->*changed_)();
  }

  // Edits a copy of the value, then sets it.
  template <class Edit>
  void update(Edit edit) {
    T value = value_;
    edit(value);
    set(std::move(value));
  }

private:
  Owner* owner_;
  Changed changed_;
  T value_;
};

}  // namespace corvina
