// Host paths: conversion, joining, name parts and case-insensitive lookup.
#include "common/hostpath.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace hostpath = common::hostpath;
using testing_support::TempDir;

namespace {

TEST(HostPath, ConvertsAndJoins) {
  const struct {
    const char* in;
    const char* out;
  } natives[] = {
      {"C:\\Host\\\\Tavrina\\", "C:/Host/Tavrina/"},
      {"/tmp/x/host\\Tavrina\\Bin\\", "/tmp/x/host/Tavrina/Bin/"},
      {"//srv//share/a", "/srv/share/a"},
      {"a\\b", "a/b"},
      {"", ""},
  };
  for (const auto& c : natives) EXPECT_EQ(hostpath::toNative(c.in), c.out) << c.in;

  const struct {
    const char* base;
    const char* rel;
    const char* out;
  } joins[] = {
      {"/h/host\\", "Tavrina\\Bin\\", "/h/host/Tavrina/Bin/"},
      {"/h/host/", "spec.ini", "/h/host/spec.ini"},
      {"/h/host", "\\Steel\\Data\\MirelBase.mdb", "/h/host/Steel/Data/MirelBase.mdb"},
      {"", "Tavrina\\Data", "Tavrina/Data"},
      {"/h", "", "/h/"},
  };
  for (const auto& c : joins) EXPECT_EQ(hostpath::join(c.base, c.rel), c.out) << c.base << " + " << c.rel;

  EXPECT_EQ(hostpath::ensureTrailingSeparator("/a"), "/a/");
  EXPECT_EQ(hostpath::ensureTrailingSeparator("C:\\a\\"), "C:\\a\\");
  EXPECT_EQ(hostpath::ensureTrailingSeparator(""), "/");
  EXPECT_EQ(hostpath::fileName("C:\\a/b\\spec.ini"), "spec.ini");
  EXPECT_EQ(hostpath::fileName("spec.ini"), "spec.ini");
  EXPECT_EQ(hostpath::folderOf("C:\\a/b\\spec.ini"), "C:\\a/b\\");
  EXPECT_EQ(hostpath::folderOf("spec.ini"), "");
}

TEST(HostPath, ResolvesNamesIgnoringCase) {
  TempDir dir;
  const QString root = QString::fromStdString(dir.path().string());
  std::filesystem::create_directories(dir / "Tavrina" / "Bin");
  std::filesystem::create_directories(dir / "Данные");
  std::ofstream(dir / "Tavrina" / "Bin" / "spec.ini") << "x";
  std::ofstream(dir / "Данные" / "Файл.TXT") << "x";

  EXPECT_EQ(hostpath::resolveCaseInsensitive(root + "\\TAVRINA\\bin\\Spec.INI"), root + "/Tavrina/Bin/spec.ini");
  EXPECT_EQ(hostpath::resolveCaseInsensitive(root + "/tavrina/BIN/"), root + "/Tavrina/Bin/");
  EXPECT_EQ(hostpath::resolveCaseInsensitive(root + QString::fromUtf8("/данные/файл.txt")),
            root + QString::fromUtf8("/Данные/Файл.TXT"));
  // Nothing matches: the path comes back unchanged, in native form.
  EXPECT_EQ(hostpath::resolveCaseInsensitive(root + "\\Tavrina\\Nope\\spec.ini"), root + "/Tavrina/Nope/spec.ini");
}

TEST(HostPath, PrefersTheExactNameWhenSeveralDifferOnlyInCase) {
  TempDir dir;
  const QString root = QString::fromStdString(dir.path().string());
  std::ofstream(dir / "DATA.mdb") << "x";
  std::ofstream(dir / "data.mdb") << "x";
  EXPECT_EQ(hostpath::resolveCaseInsensitive(root + "/data.mdb"), root + "/data.mdb");
  EXPECT_EQ(hostpath::resolveCaseInsensitive(root + "/DATA.mdb"), root + "/DATA.mdb");
}

}  // namespace
