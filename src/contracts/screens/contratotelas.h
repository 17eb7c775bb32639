#pragma once

#include <QString>

#include <functional>

class QWidget;
class TKxDataSource;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxLocateCode;

// What the contract screens share: the user's rights and the bound controls
// they build their panels from.
namespace contratotelas {

// Whether the logged user has the right (the activity's nickname, without
// regard to case). Tests put their own answer.
extern std::function<bool(const QString& apelido)> Direito;

TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& campo);
TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& campo,
                     const QString& tabela, const QString& chave, const QString& busca,
                     const QString& onde = QString());
TKxDbCheckBox* Marca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& campo);
TKxDBComboBox* Lista(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& campo, const QStringList& textos,
                     const QStringList& chaves);

} // namespace contratotelas
