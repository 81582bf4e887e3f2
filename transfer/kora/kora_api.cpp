// The analysis library over a project read from its text file.
#include "transfer/kora/kora_api.h"

#include "common/cp1251.h"

#include <algorithm>
#include <cstring>

namespace transfer::kora {

namespace {

// Copies the text's Windows-1251 bytes into a record field, cut to its room, with a zero byte.
template <std::size_t N>
void copyText(char (&field)[N], const QString& text) {
  const QByteArray bytes = common::cp1251::encode(text);
  const std::size_t length = std::min<std::size_t>(bytes.size(), N - 1);
  std::memcpy(field, bytes.constData(), length);
  field[length] = '\0';
}

KORA_SECTION sectionRecord(const Element& e, const Section& s) {
  KORA_SECTION record;
  record.rigidKind = e.rigidKind;
  copyText(record.name, s.name);
  copyText(record.material, s.material);
  record.type = s.type;
  std::copy(e.rigid.begin(), e.rigid.end(), record.rigid);
  return record;
}

}  // namespace

CKoraAPI::CKoraAPI() = default;
CKoraAPI::~CKoraAPI() = default;

void CKoraAPI::Init() { Delete(); }

void CKoraAPI::Delete() {
  project_.reset();
  sections_.clear();
  coords_.clear();
  error_.clear();
}

int CKoraAPI::ReadProject(const QString& path) {
  Delete();
  auto project = readProjectFile(path, &error_);
  if (!project) return 1;
  project_ = std::make_unique<Project>(std::move(*project));
  sections_.resize(project_->elements.size());
  for (std::size_t i = 0; i < project_->elements.size(); ++i) {
    const Element& e = project_->elements[i];
    if (e.elementClass == kRodClass) sections_[i] = sectionRecord(e, project_->sections.at(e.section));
  }
  coords_.reserve(project_->nodes.size());
  for (const auto& [number, p] : project_->nodes) coords_.emplace(number, CK{p.x, p.y, p.z});
  return 0;
}

const Element* CKoraAPI::element(int number) const {
  if (!project_ || number < 1 || number > GetElemQuantity()) return nullptr;
  return &project_->elements[number - 1];
}

int CKoraAPI::GetElemQuantity() const { return project_ ? int(project_->elements.size()) : 0; }

int CKoraAPI::GetElemClass(int number) const {
  const Element* e = element(number);
  return e ? e->elementClass : 0;
}

const KORA_SECTION* CKoraAPI::GetRigidElemRod(int number) const {
  const Element* e = element(number);
  return e && e->elementClass == kRodClass ? &sections_[number - 1] : nullptr;
}

bool CKoraAPI::GetCorner(int number, char* name, int* kind, double* values) const {
  const Element* e = element(number);
  if (!e || !e->corner) return false;
  const Corner& c = *e->corner;
  if (name) {
    char field[kCornerNameSize];
    copyText(field, c.name);
    std::memcpy(name, field, kCornerNameSize);
  }
  if (kind) *kind = c.kind;
  if (values) {
    values[0] = c.angle;
    values[1] = c.second;
  }
  return true;
}

int CKoraAPI::GetElemQuantityNode(int number) const {
  const Element* e = element(number);
  return e ? int(e->nodes.size()) : 0;
}

const int* CKoraAPI::GetElemNode(int number) const {
  const Element* e = element(number);
  return e && !e->nodes.empty() ? e->nodes.data() : nullptr;
}

const CK* CKoraAPI::GetCoord(int node) const {
  const auto it = coords_.find(node);
  return it == coords_.end() ? nullptr : &it->second;
}

}  // namespace transfer::kora
