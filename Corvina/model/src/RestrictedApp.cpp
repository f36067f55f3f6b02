/*
 * Maps a RestrictedApp's id, name and path to a JSON object and back. Reading requires all three
 * members to be strings.
 */
#include "model/RestrictedApp.h"

namespace corvina {

lockcore::Json toJson(const RestrictedApp& app) {
  lockcore::Json json = lockcore::Json::object();
  json["id"] = app.id.toStdString();
  json["name"] = app.name.toStdString();
  json["path"] = app.path.toStdString();
  return json;
}

RestrictedApp restrictedAppFromJson(const lockcore::Json& json) {
  return RestrictedApp{
      .id = QString::fromStdString(lockcore::requireString(json, "id")),
      .name = QString::fromStdString(lockcore::requireString(json, "name")),
      .path = QString::fromStdString(lockcore::requireString(json, "path")),
  };
}

}  // namespace corvina
