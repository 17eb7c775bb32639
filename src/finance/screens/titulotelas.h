#pragma once

#include <QString>

#include <functional>

class QTabWidget;
class QWidget;
class TKxConnection;
class TKxDataSource;
class TKxLocateCode;
class TLabelDBEdit;
class TLookUpForm;

// The controls the title screens of both sides build alike: the register of
// titles, the fixed incomes and the fixed expenses.
namespace titulotelas {

// A captioned edit bound to the column.
TLabelDBEdit* Edit(TKxDataSource* ds, QWidget* pai, const char* nome, const QString& caption, const char* campo);
// A lookup of the table by its key, searched by the fields given; bound to
// the column when a source is given.
TKxLocateCode* Localiza(TKxDataSource* ds, QWidget* pai, const char* nome, const QString& caption,
                        const char* tabela, const char* chave, const char* busca, const char* campo);
// The search list of a register's search page; it runs when asked.
TLookUpForm* Pesquisa(QWidget* pagina, const QString& nome);
// An empty page added to the tabs.
QWidget* Aba(QTabWidget* abas, const QString& caption, const char* nome);
// After the navigator saved the record in the connection's transaction: the
// apportionment rows go with it and the whole commits; a failure rolls back
// and is shown. False when it failed.
bool ConcluiGravacao(TKxConnection* conexao, const std::function<void()>& gravaRateio);

}  // namespace titulotelas
