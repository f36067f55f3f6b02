#include "views/ImageFileDialog.h"

#include "views/Texts.h"

#include "model/AppModel.h"

#include <QDir>
#include <QFileInfo>

namespace corvina {
namespace {

bool isBundle(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() && info.fileName().endsWith(QLatin1String(".sparsebundle"), Qt::CaseInsensitive);
}

}  // namespace

ImageFileDialog::ImageFileDialog(const AppModel& model, QWidget* parent) : QFileDialog(parent) {
  setObjectName(QStringLiteral("importPanel"));
  // The desktop's own panels cannot be told that a bundle folder is one item.
  setOption(QFileDialog::DontUseNativeDialog);
  setFileMode(QFileDialog::ExistingFile);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFilter(filter() | QDir::Hidden);
  // The disk-image tool makes and reads sparse bundles only.
  setNameFilter(QStringLiteral("*.sparsebundle"));
  setDirectory(QDir::homePath());
  const QString prompt = textOf(model, lockcore::TextKey::importVault);
  setLabelText(QFileDialog::Accept, prompt);
  setWindowTitle(prompt);
  connect(this, &QFileDialog::directoryEntered, this, &ImageFileDialog::bundleEntered);
  connect(this, &QFileDialog::fileSelected, this, &ImageFileDialog::imageChosen);
}

void ImageFileDialog::accept() {
  const QStringList chosen = selectedFiles();
  if (chosen.size() == 1 && isBundle(chosen.front())) {
    // Past the panel's own handling, which would enter the folder.
    emit imageChosen(chosen.front());
    done(QDialog::Accepted);
    return;
  }
  QFileDialog::accept();
}

void ImageFileDialog::bundleEntered(const QString& path) {
  if (!isBundle(path)) return;
  // Opened like a folder: step back out and pick it.
  const QFileInfo bundle(path);
  setDirectory(bundle.absolutePath());
  selectFile(bundle.absoluteFilePath());
  accept();
}

}  // namespace corvina
