#include "frmselectmenspadrao.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxboundedit.h"
#include "kxlocatecode.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectMensPadrao::TfrmSelectMensPadrao(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectMensPadrao"));
    setWindowTitle(QString::fromUtf8("Selecão de Mensagem Padrão"));
    resize(480, 300);

    m_memoria = new TKxDataSet(this);
    m_memoria->FieldDefs().append(TKxFieldDef{QStringLiteral("fk_mensPadrao"), ftInteger, 0, 0, false, {}});
    m_memoria->FieldDefs().append(TKxFieldDef{QStringLiteral("descricao"), ftString, 60, 0, false, {}});
    m_memoria->CreateDataSet();
    m_ds = new TKxDataSource(this);
    m_ds->SetDataSet(m_memoria);

    auto* layout = new QVBoxLayout(this);
    ldbfk_mensPadrao = new TKxLocateCode(this);
    ldbfk_mensPadrao->setObjectName(QStringLiteral("ldbfk_mensPadrao"));
    ldbfk_mensPadrao->SetCaption(QStringLiteral("Mensagem"));
    ldbfk_mensPadrao->LocateTable = QStringLiteral("fatMensPadrao");
    ldbfk_mensPadrao->SetLocateKeyField(QStringLiteral("pk_mensPadrao"));
    ldbfk_mensPadrao->SetLocateSearchFields(QStringLiteral("Descricao"));
    ldbfk_mensPadrao->SetDataSource(m_ds);
    ldbfk_mensPadrao->SetDataField(QStringLiteral("fk_mensPadrao"));
    layout->addWidget(ldbfk_mensPadrao);

    dbg = new TKxDbGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->SetDataSource(m_ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbg->Columns() = {coluna(QStringLiteral("fk_mensPadrao"), QString::fromUtf8("Código"), 60),
                      coluna(QStringLiteral("descricao"), QStringLiteral("Descricao Mensagem"), 340)};
    dbg->ColumnsChanged();
    dbg->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (field && column.FieldName == QLatin1String("descricao"))
            text = ldbfk_mensPadrao->SubEdit() ? ldbfk_mensPadrao->SubEdit()->text() : QString();
    };
    layout->addWidget(dbg, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btOk = new QPushButton(QStringLiteral("&Ok"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setEnabled(false);
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    botoes->addWidget(btOk);
    botoes->addWidget(btCancelar);
    layout->addLayout(botoes);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    m_memoria->Insert();
    m_ds->OnDataChange = [this](TKxDataSource*, TKxField*) { AtualizaBotoes(); };
    AtualizaBotoes();
}

TfrmSelectMensPadrao::~TfrmSelectMensPadrao()
{
    m_ds->OnDataChange = nullptr;
}

int TfrmSelectMensPadrao::Executa()
{
    TfrmSelectMensPadrao dialogo;
    if (dialogo.exec() != QDialog::Accepted)
        return -1;
    return dialogo.Escolhida();
}

int TfrmSelectMensPadrao::Escolhida() const
{
    TKxField* campo = m_memoria->FieldByName(QStringLiteral("fk_mensPadrao"));
    return campo && !campo->IsNull() ? campo->AsInteger() : 0;
}

// A row being inserted counts as a row.
void TfrmSelectMensPadrao::AtualizaBotoes()
{
    btOk->setEnabled(m_memoria->State() == dsInsert || !m_memoria->IsEmpty());
}
