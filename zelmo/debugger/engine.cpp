// Row execution, literals, dispatch and branches of the debugger.
#include "zelmo/debugger/engine.h"

#include "zelmo/debugger/numbers.h"

namespace zelmo::debugger {

// Runs single listing rows against the shared StackState. executeLine sorts a row by its status
// and first letter: literals go to pushLiteral, function names to callFunction, which offers them
// to one family after another. IF and ELSE rows go through runIf and runElse, which give the row
// after which the run continues. Failures pass through fail, which clears running and shows the
// message. fillAttributes puts recorded input values into output texts.
Engine::Engine(DebugUi& ui, MessageTextLookup messageText, HostLookups& host)
    : ui_(ui), messageText_(std::move(messageText)), host_(host) {}

void Engine::fail(const QString& text) {
  running = false;
  ui_.error(text);
}

void Engine::resetState() {
  state = StackState{};
  // Set after the new StackState, which would otherwise wipe it; running and signatures keep their
  // values.
  state.frame = identityFrame();
  variables.clear();
}

void Engine::executeLine(const QString& text, const QString& status, ExecMode mode) {
  if (status == u"OK") {
    // Empty text gives a null character, which matches no kind, so nothing is pushed but the views
    // are still told.
    const QChar kind = text.isEmpty() ? QChar() : text[0].toLower();
    const QString rest = text.mid(1);
    if (kind == u'p' || kind == u'i' || kind == u'd' || kind == u's' || kind == u'c') {
      pushLiteral(kind, rest);
    } else if (kind == u'f') {
      callFunction(rest);
    }
    ui_.stacksChanged();
  } else if (status == u"Error") {
    fail(mode == ExecMode::Parsing ? messageText(64) + '\n' + messageText(65) + '\n' + messageText(66)
                                   : messageText(64) + '\n' + messageText(67));
  } else if (text.trimmed() == u"** End Q part **") {
    // What part Q leaves are its items without their prompts.
    std::vector<StackRow> rows = state.statement.rows();
    std::erase_if(rows, [](const StackRow& r) { return r.type == u"Prompt"; });
    state.statement = Stack::fromRows(rows);
    ui_.stacksChanged();
  }
}

void Engine::pushLiteral(QChar kind, const QString& rest) {
  StackRow row;
  switch (kind.unicode()) {
    case 'i':
      row = {"IntegerR", rest, {}};
      break;
    case 'd':
      row = {"Double", rest, {}};
      break;
    case 's':
      row = {"String", rest, {}};
      break;
    case 'p': {
      // Only an integer literal names a prompt: digits and at most one "-".
      const bool integer = rest.count(u'-') <= 1 &&
                           std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit() || c == u'-'; });
      const QString text = integer ? host_.promptText(roundToInt(numericValue(rest))) : QStringLiteral("Unknown");
      row = {"Prompt", "**" + text + "**", {}};
      break;
    }
    case 'c': {
      QString name = QStringLiteral("Unknown");
      // Compared without rounding, unlike in className. A number that no class has still pushes a
      // row, named Unknown.
      const double number = numericValue(rest);
      for (const language::ClassEntry& c : host_.references().classes())
        if (c.number == number) {
          name = c.name;
          break;
        }
      row = {"Class", name, {}};
      break;
    }
    default:
      return;
  }
  state.statement.push(std::move(row));
}

QString Engine::className(const QString& token) const {
  if (token.isEmpty() || token[0] != u'c') return QStringLiteral("Unknow1");
  const int number = roundToInt(numericValue(QStringView(token).mid(1)));
  for (const language::ClassEntry& c : host_.references().classes())
    if (c.number == number) return c.name;
  return QStringLiteral("Unknow1");
}

bool Engine::isInputParam(const QString& name) const { return host_.references().inputParams().contains(name); }

void Engine::callFunction(const QString& name) {
  if (name == u"MRVSUB1") {
    // The called rule's rows follow in the listing; its name is no longer needed.
    if (state.statement.empty())
      running = false;
    else
      state.statement.pop();
    return;
  }
  // The first family that returns true ends the search, also when its call failed, so a name found
  // in two tables is served by the earlier one.
  if (callStackFunction(name) || callSupplyFunction(name) ||
      callFrameTable(SignatureTable::GeometryArithmetics, name) ||
      callFrameTable(SignatureTable::CoordinateSystem, name))
    return;
  for (SignatureTable table : {SignatureTable::QueryGet, SignatureTable::Calculation,
                               SignatureTable::RelatedToSpecificObjectType, SignatureTable::Creation,
                               SignatureTable::Modification, SignatureTable::Connection, SignatureTable::Tables})
    if (callCategoryFunction(name, table)) return;
  // A name no family knows changes nothing.
}

namespace {

// The ELSE (-1 when none) and ENDIF (-1 when none) rows of the block opened before `from`.
struct BranchRows {
  int elseRow = -1;
  int endifRow = -1;
};

// Depth counts the inner blocks still open. With IF at 4, an inner IF at 5, ELSE 6 and ENDIF 7,
// then ELSE 8 and ENDIF 9, a scan from 5 passes rows 6 and 7 at depth 1 and gives 8 and 9.
BranchRows findBranchRows(const QList<ListingRow>& listing, int from, bool wantElse) {
  BranchRows found;
  int depth = 0;
  for (int i = from; i < listing.size(); ++i) {
    const QString text = listing[i].text.trimmed();
    if (text == u"fCT_IF") {
      ++depth;
    } else if (text == u"fCT_ELSE") {
      if (depth == 0 && wantElse && found.elseRow < 0) found.elseRow = i;
    } else if (text == u"fCT_ENDIF") {
      if (depth == 0) {
        found.endifRow = i;
        break;
      }
      --depth;
    }
  }
  return found;
}

}  // namespace

// With IF at 4, ELSE at 8 and ENDIF at 12, a true condition gives 4 and row 5 runs next, while a
// false one gives 8 and row 9 runs next. When the true branch reaches row 8, runElse gives 12.
int Engine::runIf(const QList<ListingRow>& listing, int ifRow) {
  const BranchRows rows = findBranchRows(listing, ifRow + 1, true);
  if (rows.endifRow < 0) {
    fail(messageText(68) + '\n' + messageText(69));
    return ifRow;
  }
  // An empty stack gives an empty type and so fails like a wrong type.
  const QString type = state.statement.empty() ? QString() : state.statement.top().type;
  if (type != u"Integer" && type != u"IntegerR") {
    fail(messageText(70) + '\n' + messageText(69));
    return ifRow;
  }
  const QString value = state.statement.top().value;
  const int falseTarget = rows.elseRow >= 0 ? rows.elseRow : rows.endifRow;
  int next;
  // A number decides by itself, zero being false; a symbolic value, such as the "Unrecognized"
  // that askComparison can push, goes to the user.
  if (isPlainNumber(value)) {
    next = numericValue(value) == 0 ? falseTarget : ifRow;
  } else {
    const std::optional<bool> answer = ui_.askBranch(ifRow, falseTarget);
    if (!answer) {
      running = false;  // cancelled or closed while waiting
      return ifRow;
    }
    next = *answer ? ifRow : falseTarget;
  }
  // The condition is popped once the branch is settled; after a failure or a cancel it stays on
  // the stack.
  state.statement.pop();
  ui_.stacksChanged();
  return next;
}

int Engine::runElse(const QList<ListingRow>& listing, int elseRow) {
  const BranchRows rows = findBranchRows(listing, elseRow + 1, false);
  if (rows.endifRow < 0) {
    fail(messageText(71) + '\n' + messageText(69));
    return elseRow;
  }
  return rows.endifRow;
}

QString fillAttributes(const QString& text, const QStringList& values) {
  QString out = text;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = out.indexOf(QLatin1String("ATR"), from, Qt::CaseInsensitive);
    if (at < 0 || at + 3 >= out.size()) return out;
    const QChar digit = out[at + 3];
    if (digit < u'1' || digit > u'9') return out;
    // One digit is read, so ATR12 is input 1 followed by a 2.
    const int d = digit.digitValue();
    if (d > values.size()) {
      from = at + 4;  // no such input: the reference stays
      continue;
    }
    out = (out.left(at) + values[d - 1] + out.mid(at + 4)).left(1000);
    // For "ATR2-ATR1" with the values a and b, the first pass gives "b-ATR1" and goes on from 1,
    // and the second gives "b-a".
    from = at + values[d - 1].size();
  }
}

}  // namespace zelmo::debugger
