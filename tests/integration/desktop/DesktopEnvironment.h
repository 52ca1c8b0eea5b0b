#pragma once
// The private X server of the desktop tests and this test program's own Qt
// application on it (for screenshots, and for the windows a test shows
// itself), made once for all tests of the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

#include "XvfbServer.h"

class DesktopEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<test_support::XvfbServer> server;
  std::unique_ptr<QApplication> application;

 private:
  char name_[16] = "desktop_tests";
  char* arguments_[2] = {name_, nullptr};
  int argc_ = 1;
};

// The environment of this test program, registered before main runs.
DesktopEnvironment& Desktop();

// Lets the application handle what the X server sent it.
void Pump();

// The whole screen as the X server has it, saved as
// <build>/screenshots/desktop-<name>.png.
void Screenshot(const std::string& name);
