#pragma once

#include <QDate>
#include <QString>

#include <functional>

class QDateEdit;
class QFormLayout;
class QWidget;
class TKxEdit;

// What the RPS screens share: handlers that never let an exception reach the
// event loop, and the date edit with its picker.
namespace nfsetelas {

void Protegido(const std::function<void()>& passo);

// A date edit ("dd/mm/yyyy" under the mask) with a picker beside it: the
// picker writes into the edit, and leaving the picker writes its date back.
void CriaData(QWidget* pai, QFormLayout* form, const QString& rotulo, TKxEdit*& edit, QDateEdit*& picker,
              const QDate& data);
// The edit's date; invalid when blank or impossible.
QDate DataDe(const TKxEdit* edit);
bool DataVazia(const TKxEdit* edit);

} // namespace nfsetelas
