// An analysis project as read from its text file (FORMAT.md): nodes, sections and elements.
#pragma once

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace transfer::kora {

struct Point3 {
  double x = 0, y = 0, z = 0;
};

struct Section {
  QString name;      // the profile, e.g. "I 20B1"
  QString material;  // the steel grade, e.g. "C245"
  int type = 0;
};

struct Corner {
  int kind = 0;
  double angle = 0;   // degrees
  double second = 0;
  QString name;
};

struct Element {
  int elementClass = 0;  // 1: rod
  std::vector<int> nodes;
  int section = 0;  // rods only
  int rigidKind = 0;
  std::array<double, 4> rigid{};
  std::optional<Corner> corner;
};

struct Project {
  std::unordered_map<int, Point3> nodes;
  std::map<int, Section> sections;
  std::vector<Element> elements;  // element number i is elements[i - 1]
};

inline constexpr int kRodClass = 1;

// nullopt with *error ("<file>, строка N: <why>") when the file cannot be read or breaks the format.
std::optional<Project> readProjectFile(const QString& path, QString* error);

}  // namespace transfer::kora
