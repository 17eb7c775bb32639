/*
 * Equipment query screen with two tabs. The first runs a search of the session company's machines,
 * optionally limited to one product, and the second lists the chosen machine's exits and entries.
 * Arriving at the history tab, by a tab click or by a double click on a search row, reads the
 * search's current row and reloads the history. The dialog always closes as rejected. Callers read
 * the Equipamento member, which keeps the last non-blank machine chosen, and may set Produto
 * before showing to narrow the search.
 */
#include "manconsequipamentos.h"

#include "finregistro.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manconsequipamentos {

// Read-only captioned edit for the header values of the history tab.
TKxEdit* Leitura(QWidget* pai, const char* nome, const QString& rotulo)
{
    auto* e = new TKxEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetCaption(rotulo);
    e->setReadOnly(true);
    return e;
}

} // namespace manconsequipamentos

TmanConsEquipamentos::TmanConsEquipamentos(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("manConsEquipamentos"));
    SetCaption(QStringLiteral("Consulta Equipamentos"));
    auto* layout = new QVBoxLayout(this);
    pgcConsulta = new QTabWidget(this);
    pgcConsulta->setObjectName(QStringLiteral("pgcConsulta"));
    tsEquipamentos = new QWidget(pgcConsulta);
    tsHistorico = new QWidget(pgcConsulta);
    pgcConsulta->addTab(tsEquipamentos, QStringLiteral("Equipamentos"));
    pgcConsulta->addTab(tsHistorico, QStringLiteral("Histórico"));
    layout->addWidget(pgcConsulta);

    auto* equipamentos = new QVBoxLayout(tsEquipamentos);
    LookUpForm1 = new TLookUpForm(tsEquipamentos);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->ReturnFromField = QStringLiteral("Equipamento");
    LookUpForm1->AgregateForm = true;
    // Showing the query runs its search.
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    equipamentos->addWidget(LookUpForm1);

    auto* historico = new QVBoxLayout(tsHistorico);
    auto* topo = new QHBoxLayout;
    edtSituacao = manconsequipamentos::Leitura(tsHistorico, "edtSituacao", QStringLiteral("Situação"));
    edtDescricao = manconsequipamentos::Leitura(tsHistorico, "edtDescricao", QStringLiteral("Descrição"));
    edtEquipamento = manconsequipamentos::Leitura(tsHistorico, "edtEquipamento", QStringLiteral("Equipamento"));
    topo->addWidget(edtEquipamento);
    topo->addWidget(edtDescricao, 1);
    topo->addWidget(edtSituacao);
    historico->addLayout(topo);
    // The form owns the history data set, and its command text is replaced on every load.
    qSelHistorico = new TKxDataSet(this);
    qSelHistorico->Name = QStringLiteral("qSelHistorico");
    dsHistorico = new TKxDataSource(this);
    dsHistorico->SetDataSet(qSelHistorico);
    DBGHistorico = new TKxDbGrid(tsHistorico);
    DBGHistorico->setObjectName(QStringLiteral("DBGHistorico"));
    DBGHistorico->SetDataSource(dsHistorico);
    auto coluna = [](const char* campo, const QString& titulo, int largura) {
        return TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(campo), titulo, largura);
    };
    // Each field name must match a column the history query returns. Otherwise that column shows
    // nothing.
    DBGHistorico->Columns() = {coluna("TIPO", QStringLiteral("Operação"), 70),
                               coluna("SITUACAO", QStringLiteral("Situação"), 90),
                               coluna("NUMERO", QStringLiteral("Nº Contrato"), 90),
                               coluna("NOME", QStringLiteral("Cliente"), 200),
                               coluna("DATA", QStringLiteral("Data"), 80),
                               coluna("QTDE", QStringLiteral("Qtde"), 70),
                               coluna("LOCALENTREGA", QStringLiteral("Local entrega"), 160),
                               coluna("FK_PRODUTO", QStringLiteral("Código produto"), 100),
                               coluna("EQUIPAMENTO", QStringLiteral("Equipamento"), 90),
                               coluna("MOTORISTA", QStringLiteral("Motorista"), 120)};
    DBGHistorico->ColumnsChanged();
    historico->addWidget(DBGHistorico, 1);

    // Only arriving at the history tab loads it. Going back to the search tab leaves the last
    // history in place.
    connect(pgcConsulta, &QTabWidget::currentChanged, this, [this](int) {
        if (pgcConsulta->currentWidget() == tsHistorico)
            KxProtege([&] { CarregaHistorico(); });
    });
    // A double click only switches tabs, and the tab change then does the loading. The search
    // lives on the first tab, so the switch always fires currentChanged.
    LookUpForm1->OnDblClick = [this](TLookUpForm*) {
        KxProtege([&] { pgcConsulta->setCurrentWidget(tsHistorico); });
    };
}

TmanConsEquipamentos::~TmanConsEquipamentos() = default;

// :PK_EMPRESAS is bound in FormShow. The quoted aliases are the column titles the search shows and
// the names GetFieldValue reads, so 'Equipamento', 'Situação' and 'Descrição' must keep these
// spellings.
QString TmanConsEquipamentos::SqlPesquisa()
{
    return QStringLiteral("SELECT\n  SE.DESCRICAO as \"Situação\",E.PK_EQUIPAMENTO as \"Equipamento\", E.DESCRICAO as "
                          "\"Descrição\",\n  E.MODELOMAQUINA as \"Modelo Máquina\",  E.SERIE as \"Série\", "
                          "E.FABRICANTE as \"Fabricante\",\n  E.FK_PRODUTO as \"Produto\", E.DATAFABRICACAO as \"Data "
                          "Fabricação\",\n  E.UNIDADECONTROLE as \"Qtde Controle\"\nFROM \n  MANEQUIPAMENTO E\nJOIN "
                          "MANSITUACAOEQUIPAMENTO SE ON (E.FK_SITUACAOEQUIPAMENTO = SE.PK_SITUACAOEQUIPAMENTO)\nWHERE "
                          "\n  E.FK_EMPRESAS =:PK_EMPRESAS");
}

// Opens on the search tab, whatever tab was shown before.
void TmanConsEquipamentos::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    pgcConsulta->setCurrentWidget(tsEquipamentos);
}

// Each showing rebuilds the SQL and its parameters and runs the search again. An error is caught
// by KxProtege rather than stopping the show.
void TmanConsEquipamentos::FormShow()
{
    TFormPadraoGeral::FormShow();
    KxProtege([&] {
        QString sql = SqlPesquisa();
        // The product group is a bound value, never pasted.
        if (!Produto.isEmpty())
            sql += QStringLiteral(" And FK_produto = :FK_PRODUTO");
        LookUpForm1->SetSQL({sql});
        // The company is always bound as an integer from the session. The product parameter
        // exists, and is bound as text, only when Produto is not empty.
        TKxSearchParam& empresa = LookUpForm1->Parameters().ParamByName(QStringLiteral("PK_EMPRESAS"));
        empresa.DataType = ftInteger;
        empresa.Value = TFinRegistro::EmpresaDaSessao();
        if (!Produto.isEmpty()) {
            TKxSearchParam& produto = LookUpForm1->Parameters().ParamByName(QStringLiteral("FK_PRODUTO"));
            produto.DataType = ftString;
            produto.Value = Produto;
        }
        LookUpForm1->Execute();
    });
}

// Reads the search's current row. A blank choice leaves Equipamento at its previous value, yet the
// header edits and the history still follow the blank row. The dialog's result can therefore
// differ from what the tab shows.
void TmanConsEquipamentos::CarregaHistorico()
{
    const QString escolhido = LookUpForm1->GetFieldValue(QStringLiteral("Equipamento")).trimmed();
    if (!escolhido.isEmpty())
        Equipamento = escolhido;
    edtSituacao->setText(LookUpForm1->GetFieldValue(QStringLiteral("Situação")));
    edtDescricao->setText(LookUpForm1->GetFieldValue(QStringLiteral("Descrição")));
    edtEquipamento->setText(escolhido);
    CarregaHistorico(escolhido);
}

// Reopens the history as a union of the machine's exit lines and entry lines, each joined to its
// header, contract, client, situation and product, with TIPO telling the two apart. SITUACAO comes
// from the machine itself, so every row shows its present situation rather than the one at the
// time of the movement.
void TmanConsEquipamentos::CarregaHistorico(const QString& equipamento)
{
    qSelHistorico->Close();
    qSelHistorico->SetCommandText(QStringLiteral(
        "SELECT CAST('Saida' AS CHAR(10)) AS TIPO, E.FK_PRODUTO,E.PK_EQUIPAMENTO EQUIPAMENTO,E.DESCRICAO DESCRICAO , "
        "SE.DATASAIDA as Data, S.DESCRICAO SITUACAO, CF.NOME, CS.NUMERO, CS.LOCALENTREGA, SE.MOTORISTA \"MOTORISTA\", "
        "SEI.QTDECONTROLESAIDA \"QTDE\", CF.PK_CLIFOR FROM MANEQUIPAMENTO E INNER JOIN MANSAIDAEQUIPAMENTOITEM SEI ON "
        "(E.PK_EQUIPAMENTO = SEI.FK_EQUIPAMENTO) LEFT JOIN MANSAIDAEQUIPAMENTO SE ON (SE.PK_SAIDAEQUIPAMENTO= "
        "SEI.FK_SAIDAEQUIPAMENTO) JOIN FATCONTRATOSERVICO CS ON (CS.PK_CONTRATOSERVICO = SE.FK_CONTRATOSERVICO) JOIN "
        "ALLCLIFOR CF ON (CF.PK_CLIFOR = CS.FK_CLIFOR) JOIN MANSITUACAOEQUIPAMENTO S ON (S.PK_SITUACAOEQUIPAMENTO = "
        "E.FK_SITUACAOEQUIPAMENTO) JOIN FATPRODUTO P ON (SEI.FK_PRODUTO = P.PK_PRODUTO) WHERE E.PK_EQUIPAMENTO = "
        ":EQUIPAMENTO UNION  SELECT CAST('ENTRADA' AS CHAR(10)) AS TIPO,  E.FK_PRODUTO,E.PK_EQUIPAMENTO "
        "EQUIPAMENTO,E.DESCRICAO DESCRICAO ,  EE.DATAENTRADA,  S.DESCRICAO SITUACAO,  CF.NOME,  CS.NUMERO,  "
        "CS.LOCALENTREGA,  EE.MOTORISTA \"MOTORISTA\",  EEI.QTDECONTROLEENTRADA \"QTDE\" ,  CF.PK_CLIFOR  FROM "
        "MANEQUIPAMENTO E  INNER JOIN  MANENTRADAEQUIPAMENTOITEM EEI ON (EEI.FK_EQUIPAMENTO = E.PK_EQUIPAMENTO)  LEFT "
        "JOIN  MANENTRADAEQUIPAMENTO EE ON (EE.PK_ENTRADAEQUIPAMENTO= EEI.FK_ENTRADAEQUIPAMENTO)  JOIN  "
        "FATCONTRATOSERVICO CS ON (CS.PK_CONTRATOSERVICO = EE.FK_CONTRATOSERVICO)  JOIN  ALLCLIFOR CF ON (CF.PK_CLIFOR "
        "= CS.FK_CLIFOR)  JOIN  MANSITUACAOEQUIPAMENTO S ON (S.PK_SITUACAOEQUIPAMENTO = E.FK_SITUACAOEQUIPAMENTO)  "
        "JOIN  FATPRODUTO P ON (EEI.FK_PRODUTO = P.PK_PRODUTO)  WHERE E.PK_EQUIPAMENTO = :EQUIPAMENTO"));
    // Both halves of the union use the same :EQUIPAMENTO, which is set here once.
    qSelHistorico->SetParamByName(QStringLiteral("EQUIPAMENTO"), equipamento);
    // Rows are sorted by date, then by contract number, with exits and entries mixed together.
    qSelHistorico->SetIndexFields(QStringLiteral("Data, NUMERO"));
    qSelHistorico->Open();
}

void TmanConsEquipamentos::done(int resultado)
{
    Q_UNUSED(resultado);
    // Every way of closing answers cancel; the caller reads Equipamento.
    TFormPadraoGeral::done(QDialog::Rejected);
}
