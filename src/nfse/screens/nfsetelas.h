#pragma once

#include <QDate>
#include <QString>

#include <functional>

class QDateEdit;
class QFormLayout;
class QObject;
class QWidget;
class TKxDataSet;
class TKxDataSource;
class TKxEdit;
class TKxLocateCode;

// What the RPS screens share: handlers that never let an exception reach the
// event loop, the date edit with its picker, and the series filter.
namespace nfsetelas {

void Protegido(const std::function<void()>& passo);

// A date edit ("dd/mm/yyyy" under the mask) with a picker beside it: the
// picker writes into the edit, and leaving the picker writes its date back.
void CriaData(QWidget* pai, QFormLayout* form, const QString& rotulo, TKxEdit*& edit, QDateEdit*& picker,
              const QDate& data);
// The edit's date; invalid when blank or impossible.
QDate DataDe(const TKxEdit* edit);
bool DataVazia(const TKxEdit* edit);

// The series filter: a one-row data set with FK_SERIENOTA, ready for input,
// and its source, both owned by `dono`.
void CriaSerie(QObject* dono, TKxDataSet*& serie, TKxDataSource*& fonte);
// A look-up of the note series bound to FK_SERIENOTA of `fonte`.
TKxLocateCode* CriaLocalizaSerie(QWidget* pai, const QString& nome, TKxDataSource* fonte);

} // namespace nfsetelas
