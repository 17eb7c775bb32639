/*
 * Holds the helpers shared by the contract screens. Direito answers the logged user's rights and
 * can be replaced as a whole. Edit, Busca, Marca and Lista each create one control as a child of
 * the given parent, name it, caption it and bind it to a data source and field, so the caller only
 * places it in a layout.
 */
#include "contratotelas.h"

#include "checkacess.h"
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"

#include <QStringList>

namespace contratotelas {

// Answers false when there is no access checker or it is not active, so no right is granted
// without one.
std::function<bool(const QString& apelido)> Direito = [](const QString& apelido) {
    TCheckAcess* acesso = CheckAcess();
    return acesso && acesso->Ativo() && acesso->TemAcesso(apelido);
};

TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(rotulo);
    edit->SetDataSource(ds);
    edit->SetDataField(campo);
    return edit;
}

TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& campo,
                     const QString& tabela, const QString& chave, const QString& busca, const QString& onde)
{
    auto* lc = new TKxLocateCode(pai);
    lc->setObjectName(QString::fromLatin1(nome));
    lc->SetCaption(rotulo);
    lc->LocateTable = tabela;
    lc->SetLocateKeyField(chave);
    lc->SetLocateSearchFields(busca);
    // The filter is set only when one is given, so the default argument leaves the lookup
    // unfiltered.
    if (!onde.isEmpty())
        lc->SetLocateWhere(onde);
    lc->SetDataSource(ds);
    lc->SetDataField(campo);
    return lc;
}

TKxDbCheckBox* Marca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& campo)
{
    auto* marca = new TKxDbCheckBox(pai);
    marca->setObjectName(QString::fromLatin1(nome));
    marca->setText(rotulo);
    // The bound field stores "1" for checked and "0" for unchecked.
    marca->SetValueChecked(QStringLiteral("1"));
    marca->SetValueUnchecked(QStringLiteral("0"));
    marca->SetDataSource(ds);
    marca->SetDataField(campo);
    return marca;
}

TKxDBComboBox* Lista(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& campo, const QStringList& textos,
                     const QStringList& chaves)
{
    auto* lista = new TKxDBComboBox(pai);
    lista->setObjectName(QString::fromLatin1(nome));
    lista->SetItems(textos);
    // Texts and keys are paired by position; the field stores the key of the chosen text.
    lista->SetItemsKey(chaves);
    lista->SetDataSource(ds);
    lista->SetDataField(campo);
    return lista;
}

} // namespace contratotelas
