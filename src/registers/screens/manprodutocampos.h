#pragma once

#include "kxlocatecode.h"
#include "labeldbedit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QString>
#include <QStringList>

class TKxDataSource;
class TManProduto;

// Makes the data-aware controls of the product screen's tabs: each named,
// captioned and bound to its column, and known to the screen by its column so
// that a refused save can focus it.
class TManProdutoCampos final {
public:
    TManProdutoCampos(TManProduto* form, QWidget* parent, TKxDataSource* source, bool registra = true)
        : m_form(form), m_parent(parent), m_source(source), m_registra(registra)
    {
    }

    TLabelDBEdit* Edit(const char* nome, const QString& caption, const char* campo) const;
    TLabelDbCheckBox* Check(const char* nome, const QString& caption, const char* campo) const;
    TLabelDBComboBox* Combo(const char* nome, const QString& caption, const char* campo, const QStringList& itens,
                            const QStringList& chaves) const;
    TLabelDBMemo* Memo(const char* nome, const QString& caption, const char* campo) const;
    // A code look-up on `tabela` showing `mostra` and searching `pesquisa`.
    TKxLocateCode* Locate(const char* nome, const QString& caption, const char* campo, const QString& tabela,
                          const QString& chave, const QString& mostra, const QString& pesquisa) const;
    // A group box with a grid of `colunas` columns that the controls fill in order.
    static QGroupBox* Grupo(QWidget* parent, const char* nome, const QString& titulo, const QList<QWidget*>& controles,
                            int colunas);

private:
    void Registra(QWidget* controle, const char* campo) const;

    TManProduto* m_form;
    QWidget* m_parent;
    TKxDataSource* m_source;
    bool m_registra;
};
