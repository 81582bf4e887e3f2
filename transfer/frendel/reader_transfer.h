// One transfer of an analysis project into the exchange file, reported step by step to the
// front end: start (number of elements), progress (each element), then done or failed.
#pragma once

#include "transfer/core/messages.h"

#include <QByteArray>
#include <QString>

namespace platform::registry {
class Registry;
}
namespace platform::ui {
class UiServices;
}

namespace transfer {

namespace kora {
class CKoraAPI;
}

// Where the reader's messages go (Lumex's window).
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // False when the front end did not take the message (it is gone): the transfer stops.
  virtual bool send(ReaderMessage code, const QByteArray& payload) = 0;
};

struct TransferRequest {
  QString targetArgument;  // the first argument, as the front end passed it on
  QString projectPath;     // empty: the user chooses the project in a file dialog
};

enum class TransferOutcome {
  Done,          // the exchange file is written and done was sent
  Failed,        // failed was sent with the reason; the old exchange file is untouched
  Cancelled,     // the user closed the file dialog: nothing was sent
  FrontEndGone,  // the front end stopped taking messages
};

inline constexpr const char* kProjectFilter = "Проекты Kora|*.spr";

TransferOutcome runTransfer(const TransferRequest& request, kora::CKoraAPI& kora,
                            const platform::registry::Registry& registry, platform::ui::UiServices& ui,
                            FrontEnd& frontEnd);

}  // namespace transfer
