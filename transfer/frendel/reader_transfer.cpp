// The reader's transfer: target and exchange-file place first, then the project, then one line
// per rod element into a temporary file that replaces the exchange file only when complete.
#include "transfer/frendel/reader_transfer.h"

#include "common/cp1251.h"
#include "platform/ui/ui_services.h"
#include "transfer/core/command_line.h"
#include "transfer/core/exchange_file.h"
#include "transfer/core/exchange_location.h"
#include "transfer/frendel/rod_line.h"
#include "transfer/kora/kora_api.h"

#include <stdexcept>

namespace transfer {

namespace {

// A reason to end the transfer with a failed message.
struct TransferFailure {
  QString why;
};

class Transfer {
 public:
  Transfer(kora::CKoraAPI& kora, FrontEnd& frontEnd) : kora_(kora), frontEnd_(frontEnd) {}

  void send(ReaderMessage code, const QByteArray& payload) {
    if (!frontEnd_.send(code, payload)) throw FrontEndGone{};
  }

  // Reads the project and writes the exchange file, reporting start and progress.
  void writeExchangeFile(const QString& projectPath, const QString& exchangePath) {
    if (kora_.ReadProject(projectPath) != 0) throw TransferFailure{kora_.LastError()};
    const int elements = kora_.GetElemQuantity();
    if (elements <= 0) throw TransferFailure{QStringLiteral("Проект не содержит элементов")};
    send(ReaderMessage::Start, encodeCount(elements));

    ExchangeFileWriter writer(exchangePath);
    QString error;
    if (!writer.open(&error)) throw TransferFailure{error};
    for (int element = 1; element <= elements; ++element) {
      send(ReaderMessage::Progress, encodeCount(element));
      if (kora_.GetElemClass(element) != kora::kRodClass) continue;
      if (!writer.write(rodLine(kora_, element, writer.linesWritten() + 1), &error)) throw TransferFailure{error};
    }
    if (!writer.commit(&error)) throw TransferFailure{error};
  }

  struct FrontEndGone {};

 private:
  kora::CKoraAPI& kora_;
  FrontEnd& frontEnd_;
};

}  // namespace

TransferOutcome runTransfer(const TransferRequest& request, kora::CKoraAPI& kora,
                            const platform::registry::Registry& registry, platform::ui::UiServices& ui,
                            FrontEnd& frontEnd) {
  Transfer transfer(kora, frontEnd);
  try {
    try {
      const auto target = parseTargetCode(request.targetArgument);
      if (!target)
        throw TransferFailure{QStringLiteral("Неверный код версии \"%1\": ожидается 7, 8, 9 или 10").arg(request.targetArgument)};
      QString error;
      const auto exchangePath = exchangeFilePath(registry, *target, &error);
      if (!exchangePath) throw TransferFailure{error};
      const auto donePayload = encodeDone(common::cp1251::encode(*exchangePath));
      if (!donePayload)
        throw TransferFailure{QStringLiteral("Путь к обменному файлу длиннее %1 символов: %2").arg(kMaxDonePathBytes).arg(*exchangePath)};

      QString projectPath = request.projectPath;
      if (projectPath.isEmpty()) {
        const auto chosen = ui.openFileName(QString(), QString::fromUtf8(kProjectFilter));
        if (!chosen || chosen->isEmpty()) return TransferOutcome::Cancelled;
        projectPath = *chosen;
      }
      transfer.writeExchangeFile(projectPath, *exchangePath);
      transfer.send(ReaderMessage::Done, *donePayload);
      return TransferOutcome::Done;
    } catch (const TransferFailure& failure) {
      transfer.send(ReaderMessage::Failed, encodeFailure(failure.why));
    } catch (const std::exception& e) {
      transfer.send(ReaderMessage::Failed, encodeFailure(QString::fromUtf8(e.what())));
    }
    return TransferOutcome::Failed;
  } catch (const Transfer::FrontEndGone&) {
    return TransferOutcome::FrontEndGone;
  }
}

}  // namespace transfer
