// CKoraAPI, the analysis package's class library: reads a project and describes its elements
// (class, section with rigid inserts, cross-section corner, node list) and nodes. Records are
// owned by the object and stay valid until the next ReadProject or Delete.
#pragma once

#include "transfer/kora/project_file.h"

#include <QString>

#include <memory>
#include <vector>

namespace transfer::kora {

// A rod's section as the library delivers it; names are Windows-1251 text ending with a zero
// byte, cut to the record's room.
struct KORA_SECTION {
  qint32 rigidKind = 0;  // kind of the rigid inserts
  char name[260] = {};   // the profile: at most 259 bytes
  char material[16] = {};  // the steel grade: at most 15 bytes
  qint32 type = 0;       // the section's type code
  double rigid[4] = {};  // rigid-insert lengths
};

// A node's coordinates.
struct CK {
  double x = 0, y = 0, z = 0;
};

inline constexpr int kCornerNameSize = 100;

class CKoraAPI {
 public:
  CKoraAPI();
  ~CKoraAPI();
  CKoraAPI(const CKoraAPI&) = delete;
  CKoraAPI& operator=(const CKoraAPI&) = delete;

  void Init();
  void Delete();

  // 0 when the project was read; otherwise the object describes an empty project and
  // LastError() says why.
  int ReadProject(const QString& path);
  QString LastError() const { return error_; }

  // Elements are numbered 1 to GetElemQuantity(). Calls with another number give 0 or null.
  int GetElemQuantity() const;
  int GetElemClass(int element) const;
  // Null unless the element is a rod.
  const KORA_SECTION* GetRigidElemRod(int element) const;
  // Fills what the project gives for a rod's corner and leaves the rest as the caller set it
  // (a corner name is cut to kCornerNameSize - 1 bytes). False when the element has no corner.
  bool GetCorner(int element, char* name, int* kind, double* values) const;
  int GetElemQuantityNode(int element) const;
  // The element's node numbers (GetElemQuantityNode of them), or null when it has none.
  const int* GetElemNode(int element) const;
  // Null for an unknown node.
  const CK* GetCoord(int node) const;

 private:
  const Element* element(int number) const;

  std::unique_ptr<Project> project_;
  std::vector<KORA_SECTION> sections_;  // per element; filled for rods only
  std::unordered_map<int, CK> coords_;
  QString error_;
};

}  // namespace transfer::kora
