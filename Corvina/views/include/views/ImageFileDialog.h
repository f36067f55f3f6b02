#pragma once

#include <QFileDialog>

namespace corvina {

class AppModel;

// The panel that picks a disk image to add. A ".sparsebundle" image is a folder, yet here it is
// one item: opening it (double click, Return, the confirm button) picks it instead of entering
// it. Images of other kinds are files and are picked as usual; whether the choice is an
// encrypted image at all is for the model to tell. Hidden items are listed, as the images the
// vault form creates are.
class ImageFileDialog : public QFileDialog {
  Q_OBJECT

public:
  ImageFileDialog(const AppModel& model, QWidget* parent);

signals:
  // The person confirmed this image.
  void imageChosen(const QString& path);

public slots:
  void accept() override;

private:
  void bundleEntered(const QString& path);
};

}  // namespace corvina
