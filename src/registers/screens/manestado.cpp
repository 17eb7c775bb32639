#include "manestado.h"

#include "dmlocal.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QGridLayout>

namespace manestado {

// State codes are kept in capitals: "sp" is São Paulo, not a state of its own.
QString Sigla(const TKxField* field)
{
    return field->AsString().trimmed().toUpper();
}

}  // namespace manestado

TManEstado::TManEstado(QWidget* parent)
    : TManLocalPadrao(parent, &TDmLocal::qAllUF, QStringLiteral("PK_UF"), QStringLiteral("Sigla"))
{
    setObjectName(QStringLiteral("ManEstado"));
    SetCaption(QStringLiteral("Estado"));

    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_UF AS Sigla, Estado FROM allUF")});
    LookUpForm1->TitulosColunas = QStringLiteral("SIGLA\"Sigla\",ESTADO\"Estado\"");

    TKxDataSet* q = DataSetCadastro();
    q->BeforePost = [](TKxClientDataSet* dataSet) {
        TKxField* field = dataSet->FieldByName(QStringLiteral("PK_UF"));
        if (!field->IsNull() && field->AsString() != manestado::Sigla(field))
            field->SetAsString(manestado::Sigla(field));
        // Day 0 is no day: the ICMS then falls due on the month's last day.
        TKxField* dia = dataSet->FieldByName(QStringLiteral("DIAVENCTOICMS"));
        if (!dia->IsNull() && dia->AsInteger() == 0)
            dia->Clear();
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
    PK_UF = edit("PK_UF", QStringLiteral("Sigla"), QStringLiteral("PK_UF"));
    Estado = edit("Estado", QStringLiteral("Nome"), QStringLiteral("ESTADO"));
    FK_REGIAO = new TKxLocateCode(pnlEdit);
    FK_REGIAO->setObjectName(QStringLiteral("FK_REGIAO"));
    FK_REGIAO->SetCaption(QStringLiteral("Região"));
    FK_REGIAO->LocateTable = QStringLiteral("FATREGIAO");
    FK_REGIAO->SetLocateKeyField(QStringLiteral("PK_REGIAO"));
    FK_REGIAO->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    FK_REGIAO->SetDataSource(DS);
    FK_REGIAO->SetDataField(QStringLiteral("FK_REGIAO"));
    AliqInternaIcms = edit("AliqInternaIcms", QStringLiteral("Aliq. Interna de ICMS (Partilha)"),
                           QStringLiteral("ALIQINTERNAICMS"));
    grid->addWidget(PK_UF, 0, 0);
    grid->addWidget(Estado, 1, 0, 1, 2);
    grid->addWidget(FK_REGIAO, 2, 0, 1, 2);
    // What the state fixes for the ICMS of the company's own operations: the
    // EFD ICMS/IPI file's E116 takes its revenue code and due day from here.
    CodReceitaIcms = edit("CodReceitaIcms", QStringLiteral("Cód. Receita ICMS (SPED)"),
                          QStringLiteral("CODRECEITAICMS"));
    DiaVenctoIcms = edit("DiaVenctoIcms", QStringLiteral("Dia Vencto. ICMS (mês seguinte)"),
                         QStringLiteral("DIAVENCTOICMS"));
    grid->addWidget(AliqInternaIcms, 3, 0);
    grid->addWidget(CodReceitaIcms, 4, 0);
    grid->addWidget(DiaVenctoIcms, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);

    for (QWidget* control : {static_cast<QWidget*>(Estado), static_cast<QWidget*>(PK_UF),
                             static_cast<QWidget*>(AliqInternaIcms)})
        ValidaAoSair(control);
}

TManEstado::~TManEstado() = default;

QVariant TManEstado::ValorParametro(const QString& chave) const
{
    return chave;
}

QVector<TManLocalPadrao::TRegra> TManEstado::Regras()
{
    TKxDataSet* q = DataSetCadastro();
    return {
        RegraVazio(Estado, QStringLiteral("ESTADO"), Estado->Caption()),
        RegraVazio(PK_UF, QStringLiteral("PK_UF"), PK_UF->Caption()),
        {PK_UF,
         [this, q] {
             return Inserindo()
                    && RecordExistsByValues(q->Connection(), QStringLiteral("AllUF"), {QStringLiteral("PK_UF")},
                                            {manestado::Sigla(q->FieldByName(QStringLiteral("PK_UF")))});
         },
         [] { Mensagem(QStringLiteral("Este código já existe."), 0); }},
        {DiaVenctoIcms,
         [q] {
             const TKxField* dia = q->FieldByName(QStringLiteral("DIAVENCTOICMS"));
             return !dia->IsNull() && (dia->AsInteger() < 0 || dia->AsInteger() > 31);
         },
         [] {
             Mensagem(QStringLiteral("O dia de vencimento do ICMS deve estar entre 1 e 31 (0 ou vazio: último dia "
                                     "do mês)."),
                      0);
         }},
    };
}

void TManEstado::IniciouEdicao(bool novo)
{
    PK_UF->setEnabled(novo);
    Foca(novo ? static_cast<QWidget*>(PK_UF) : static_cast<QWidget*>(Estado));
}

void TManEstado::TerminouEdicao()
{
    PK_UF->setEnabled(true);
}
