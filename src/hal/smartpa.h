#pragma once
// The speaker's smart amplifier (configuration section "smartpa"): the
// driver's calibration node carries "re=", "impedance=" and "result=1";
// the calibrated resistance and a calibration record are kept in files.
#include <string>

#include "hal/halBase.h"

class smartpa : public halBase {
 public:
  explicit smartpa(interfaceConf* conf);
  ~smartpa() override;

  // True when the calibration node reports "result=1".
  bool calibration();
  // The impedance value; after a successful calibration also saves the
  // resistance value in the save_pa_re file.
  std::string getImpedance();
  // Always true; nothing to clear.
  bool calibration_clear();
  // The whole text of the spk_f0 node.
  std::string getf0();
  // The resistance value.
  std::string getre();
  // Writes "a,b,c,d\n" to the record file; true when bytes were written.
  bool save_cali_data(std::string a, std::string b, std::string c, std::string d);
  // The record's fields (empty pieces dropped): two or three give a and b
  // with c and d empty, four or more give all four; fewer fail.
  bool get_cali_data(std::string& a, std::string& b, std::string& c, std::string& d);

  std::string spk_re;          // node with "re=", "impedance=", "result=1"
  std::string spk_f0;          // node that reports f0
  std::string save_pa_re;      // file that receives the calibrated resistance
  std::string cali_data_file;  // calibration record file
};
