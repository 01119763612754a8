/*
 * Prepares the state that the sensor tests start from. SetUp puts the phone in boot mode 0 with an
 * empty "sensor" section and a registered manager. A test then writes its registry or
 * configuration files and calls make() for the object under test.
 */
#include "sensors_fixture.h"

namespace sensortest {

std::string calFile(const std::string& calName, const std::vector<item>& items) {
  // Pretty-printed, as the sensors service writes it.
  std::string text = "{\n  \"" + calName + "\": {\n";
  for (size_t i = 0; i < items.size(); ++i) {
    char line[160];
    // Version and value are written as JSON strings, not numbers. %g gives the short form, so 9.80
    // becomes "9.8" and 1.0 becomes "1".
    snprintf(line, sizeof(line), "    \"%s\": {\"type\": \"flt\", \"ver\": \"%d\", \"data\": \"%g\"}%s\n",
             items[i].name, items[i].ver, items[i].data, i + 1 < items.size() ? "," : "");
    text += line;
  }
  return text + "  }\n}\n";
}

void SensorsTest::SetUp() {
  sim_log::clear();
  setBootMode("0");
  writeSection("{}");
  manager = new fakes::FakeSensorManager;
  manager->setList(phoneSensors());
  manager->registerAsService();
}

void SensorsTest::writeSection(const std::string& section) {
  sim_root::writeNode(kConfPath, "{\"sensor\": " + section + "}");
}

std::unique_ptr<Sensors> SensorsTest::make() {
  // Held in the fixture because Sensors gets a raw pointer. Each call destroys the configuration
  // made by the call before.
  conf = std::make_unique<interfaceConf>();
  return std::make_unique<Sensors>(conf.get());
}

void SensorsTest::writeEntry(const std::string& entry, const std::string& calName) {
  sim_root::writeNode(kRegistry + entry,
                      "{\"" + entry + "\": {\"cal_path\": {\"type\": \"str\", \"ver\": \"0\", \"data\": \"" +
                          calName + "\"}}}\n");
}

void SensorsTest::writeCal(const std::string& calName, const std::vector<item>& items) {
  sim_root::writeNode(kRegistry + calName, calFile(calName, items));
}

}  // namespace sensortest
