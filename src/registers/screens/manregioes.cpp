#include "manregioes.h"

#include "dmlocal.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QGridLayout>

TManRegioes::TManRegioes(QWidget* parent)
    : TManLocalPadrao(parent, &TDmLocal::qRegiao, QStringLiteral("PK_REGIAO"), QStringLiteral("CODIGO"))
{
    setObjectName(QStringLiteral("ManRegioes"));
    SetCaption(QStringLiteral("Regiões"));

    LookUpForm1->SetSQL({QStringLiteral("select PK_Regiao as Codigo, Descricao  from fatregiao")});
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\"");

    // A new region is no cluster until the user says so.
    DataSetCadastro()->AfterInsert = [](TKxClientDataSet* dataSet) {
        TKxField* cluster = dataSet->FieldByName(QStringLiteral("CLUSTER"));
        if (cluster->IsNull())
            cluster->SetAsString(QStringLiteral("0"));
    };

    auto* grid = new QGridLayout(pnlEdit);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    auto edit = [this](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(pnlEdit);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(DS);
        e->SetDataField(field);
        return e;
    };
    PK_REGIAO = edit("PK_REGIAO", QStringLiteral("Código"), QStringLiteral("PK_REGIAO"));
    Descricao = edit("Descricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    Cluster = new TLabelDbCheckBox(pnlEdit);
    Cluster->setObjectName(QStringLiteral("Cluster"));
    Cluster->setText(QStringLiteral("Cluster"));
    Cluster->SetValueChecked(QStringLiteral("1"));
    Cluster->SetValueUnchecked(QStringLiteral("0"));
    Cluster->SetDataSource(DS);
    Cluster->SetDataField(QStringLiteral("CLUSTER"));
    grid->addWidget(PK_REGIAO, 0, 0);
    grid->addWidget(Descricao, 1, 0, 1, 2);
    grid->addWidget(Cluster, 2, 0);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
}

TManRegioes::~TManRegioes() = default;

QVector<TManLocalPadrao::TRegra> TManRegioes::Regras()
{
    TKxDataSet* q = DataSetCadastro();
    TKxField* codigo = q->FieldByName(QStringLiteral("PK_REGIAO"));
    return {
        RegraVazio(PK_REGIAO, QStringLiteral("PK_REGIAO"), QStringLiteral("Codigo")),
        {PK_REGIAO,
         [this, q, codigo] {
             return Inserindo()
                    && RecordExistsByValues(q->Connection(), QStringLiteral("FatRegiao"),
                                            {QStringLiteral("PK_REGIAO")}, {codigo->AsInteger()});
         },
         [codigo] { Mensagem(QStringLiteral("O Codigo ") + codigo->AsString() + QStringLiteral(" já existe!"), 0); }},
        RegraVazio(Descricao, QStringLiteral("DESCRICAO"), QStringLiteral("Descricao")),
    };
}

void TManRegioes::IniciouEdicao(bool novo)
{
    PK_REGIAO->setEnabled(novo);
    Foca(novo ? static_cast<QWidget*>(PK_REGIAO) : static_cast<QWidget*>(Descricao));
}
