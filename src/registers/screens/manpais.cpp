#include "manpais.h"

#include "dmlocal.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QGridLayout>

TManPais::TManPais(QWidget* parent)
    : TManLocalPadrao(parent, &TDmLocal::qPais, QStringLiteral("PK_PAIS"), QStringLiteral("CODIGO"))
{
    setObjectName(QStringLiteral("ManPais"));
    SetCaption(QStringLiteral("Países"));

    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_Pais AS Codigo, NomePais AS Pais FROM allPais")});
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Código\",PAIS\"País\"");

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
    PK_PAIS = edit("PK_PAIS", QStringLiteral("Código"), QStringLiteral("PK_PAIS"));
    NomePais = edit("NomePais", QStringLiteral("País"), QStringLiteral("NOMEPAIS"));
    CodAlternativo = edit("CodAlternativo", QStringLiteral("Código Alternativo"), QStringLiteral("CODALTERNATIVO"));
    grid->addWidget(PK_PAIS, 0, 0);
    grid->addWidget(NomePais, 1, 0, 1, 2);
    grid->addWidget(CodAlternativo, 2, 0);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
}

TManPais::~TManPais() = default;

QVector<TManLocalPadrao::TRegra> TManPais::Regras()
{
    TKxDataSet* q = DataSetCadastro();
    TKxField* codigo = q->FieldByName(QStringLiteral("PK_PAIS"));
    return {
        // Without a code the row could not be written at all: told here, not by the database.
        RegraVazio(PK_PAIS, QStringLiteral("PK_PAIS"), PK_PAIS->Caption()),
        {PK_PAIS, [codigo] { return codigo->AsInteger() == 0; },
         [this] { MensagemCampoZero(PK_PAIS->Caption()); }},
        {PK_PAIS,
         [this, q, codigo] {
             return Inserindo()
                    && RecordExistsByValues(q->Connection(), QStringLiteral("AllPais"), {QStringLiteral("PK_PAIS")},
                                            {codigo->AsInteger()});
         },
         [] { Mensagem(QStringLiteral("Este código já existe."), 0); }},
        RegraVazio(NomePais, QStringLiteral("NOMEPAIS"), NomePais->Caption()),
    };
}

void TManPais::IniciouEdicao(bool novo)
{
    PK_PAIS->setEnabled(novo);
    Foca(novo ? static_cast<QWidget*>(PK_PAIS) : static_cast<QWidget*>(NomePais));
}

void TManPais::TerminouEdicao()
{
    PK_PAIS->setEnabled(true);
}
