#pragma once

class QMessageBox;

namespace corvina {

class AppModel;

// Puts what the model's alert adds under its message into the box, as plain text: the processes
// keeping a vault busy, or the folder no file manager opened, which can be selected and copied.
void showAlertDetails(QMessageBox& box, const AppModel& model);

}  // namespace corvina
