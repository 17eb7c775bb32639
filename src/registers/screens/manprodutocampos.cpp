/*
 * Builds each data-aware control the same way: it is created as a child of the parent given at
 * construction, named, captioned and bound to the shared data source and to its column. When
 * registration is on and a form is set, the control is then handed to the form's RegistraCampo
 * under its column name. Grupo is static and ignores that state; it lays the given controls out
 * row by row in a grid inside a new group box.
 */
#include "manprodutocampos.h"

#include "manproduto.h"

// Registration is skipped when the builder was made with registra false or with no form. The
// column name is read as Latin-1 text.
void TManProdutoCampos::Registra(QWidget* controle, const char* campo) const
{
    if (m_registra && m_form)
        m_form->RegistraCampo(QString::fromLatin1(campo), controle);
}

TLabelDBEdit* TManProdutoCampos::Edit(const char* nome, const QString& caption, const char* campo) const
{
    auto* edit = new TLabelDBEdit(m_parent);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(caption);
    edit->SetDataSource(m_source);
    edit->SetDataField(QString::fromLatin1(campo));
    Registra(edit, campo);
    return edit;
}

TLabelDbCheckBox* TManProdutoCampos::Check(const char* nome, const QString& caption, const char* campo) const
{
    auto* check = new TLabelDbCheckBox(m_parent);
    check->setObjectName(QString::fromLatin1(nome));
    check->setText(caption);
    check->SetDataSource(m_source);
    check->SetDataField(QString::fromLatin1(campo));
    Registra(check, campo);
    return check;
}

TLabelDBComboBox* TManProdutoCampos::Combo(const char* nome, const QString& caption, const char* campo,
                                          const QStringList& itens, const QStringList& chaves) const
{
    auto* combo = new TLabelDBComboBox(m_parent);
    combo->setObjectName(QString::fromLatin1(nome));
    combo->SetCaption(caption);
    combo->SetItems(itens);
    combo->SetItemsKey(chaves);
    combo->SetDataSource(m_source);
    combo->SetDataField(QString::fromLatin1(campo));
    Registra(combo, campo);
    return combo;
}

TLabelDBMemo* TManProdutoCampos::Memo(const char* nome, const QString& caption, const char* campo) const
{
    auto* memo = new TLabelDBMemo(m_parent);
    memo->setObjectName(QString::fromLatin1(nome));
    memo->SetCaption(caption);
    memo->SetDataSource(m_source);
    memo->SetDataField(QString::fromLatin1(campo));
    Registra(memo, campo);
    return memo;
}

// Two different columns are involved here. campo is bound in the screen's data source, while chave
// is the key field of the look-up table tabela.
TKxLocateCode* TManProdutoCampos::Locate(const char* nome, const QString& caption, const char* campo,
                                         const QString& tabela, const QString& chave, const QString& mostra,
                                         const QString& pesquisa) const
{
    auto* locate = new TKxLocateCode(m_parent);
    locate->setObjectName(QString::fromLatin1(nome));
    locate->SetCaption(caption);
    locate->LocateTable = tabela;
    locate->SetLocateKeyField(chave);
    locate->LocateVirtualField = mostra;
    locate->SetLocateSearchFields(pesquisa);
    locate->SetDataSource(m_source);
    locate->SetDataField(QString::fromLatin1(campo));
    Registra(locate, campo);
    return locate;
}

// Controls are reparented into the group and placed left to right, wrapping after every colunas
// items. With colunas 2, the fifth control (index 4) lands at row 2, column 0. colunas divides the
// index, so it must not be zero.
QGroupBox* TManProdutoCampos::Grupo(QWidget* parent, const char* nome, const QString& titulo,
                                    const QList<QWidget*>& controles, int colunas)
{
    auto* grupo = new QGroupBox(titulo, parent);
    grupo->setObjectName(QString::fromLatin1(nome));
    auto* grid = new QGridLayout(grupo);
    grid->setVerticalSpacing(20);
    grid->setContentsMargins(8, 24, 8, 8);
    for (int i = 0; i < controles.size(); ++i) {
        controles[i]->setParent(grupo);
        grid->addWidget(controles[i], i / colunas, i % colunas);
    }
    return grupo;
}
