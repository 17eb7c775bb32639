/*
 * Builds the general-data tab of the clients and suppliers screen and keeps a few rules between
 * its fields. The constructor lays out the top panel from CriaGeral, then a tab widget whose
 * client and supplier pages CriaCliente and CriaFornecedor fill, and an observations memo. Every
 * editor is bound to the owning form's dsCliFor, so both pages edit the same qCliFor record, and
 * several columns (BANCO, AGENCIA, CONTACORRENTE, FK_CONDPAGTO, DESDOBRAMENTOIPI, DIAFIXOVENC,
 * DIAFIXOVENCIMENTOSEMANA) have an editor on each page. Handlers wired here keep the fixed day and
 * the weekday exclusive and enable the bank details from the bank, and they clear a field only
 * while the record is being edited. The m_ajustando flag guards the rules' own writes, and
 * m_instrucoesLidas makes the collection-instruction list load once.
 */
#include "mancliforgeral.h"

#include "manclifor.h"
#include "mancliforcontroles.h"

#include "dmcli.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "lookupform.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace mancliforgeral {

// Each description pairs by position with kUmDoisTres, so the first item stores "1", the second
// "2" and the third "3"; the client and supplier IPI combos both use this list.
const QStringList kDesdobramentoIPI{QStringLiteral("1 - IPI DISTRIBUÍDO NAS PARCELAS"),
                                    QStringLiteral("2 - IPI EM PARCELA SEPARADA"),
                                    QStringLiteral("3 - IPI ADICIONADO SOMENTE NA 1ª PARCELA")};
// Used only on the client tab, with the same "1" to "3" keys.
const QStringList kDesdobramentoST{QStringLiteral("1 - ST DISTRIBUÍDA NAS PARCELAS"),
                                   QStringLiteral("2 - ST EM PARCELA SEPARADA"),
                                   QStringLiteral("3 - ST ADICIONADA SOMENTE NA 1ª PARCELA")};
const QStringList kUmDoisTres{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
// Paired by position with kDiasSemanaChaves: "Não utilizar" stores "0" and "Segunda-Feira" through
// "Sexta-Feira" store "2" to "6"; DiaSemanaMudou treats a stored "0" like an empty weekday.
const QStringList kDiasSemana{QStringLiteral("Não utilizar"), QStringLiteral("Segunda-Feira"),
                              QStringLiteral("Terça-Feira"),  QStringLiteral("Quarta-Feira"),
                              QStringLiteral("Quinta-Feira"), QStringLiteral("Sexta-Feira")};
const QStringList kDiasSemanaChaves{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3"),
                                    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};

// A day of the month other than 0 typed as text.
bool DiaInformado(const QString& texto)
{
    bool ok = false;
    // toInt fails on empty, blank or non-numeric text, so " 15 " gives true while "", "abc" and
    // "0" give false; a negative number counts as informed.
    const int dia = texto.trimmed().toInt(&ok);
    return ok && dia != 0;
}

}  // namespace mancliforgeral

// CriaGeral must run before PanelEdit is added. The three pages must exist before CriaCliente and
// CriaFornecedor run, since those put their own layouts on tsCliente and tsFornecedor.
TFraCliForGeral::TFraCliForGeral(TManCliFor* form, QWidget* parent)
    : QWidget(parent), m_form(form)
{
    setObjectName(QStringLiteral("fraCliForGeral"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    CriaGeral();
    layout->addWidget(PanelEdit);
    PageAdicionais = new QTabWidget(this);
    PageAdicionais->setObjectName(QStringLiteral("PageAdicionais"));
    tsCliente = new QWidget;
    tsCliente->setObjectName(QStringLiteral("tsCliente"));
    tsFornecedor = new QWidget;
    tsFornecedor->setObjectName(QStringLiteral("tsFornecedor"));
    tsObs = new QWidget;
    tsObs->setObjectName(QStringLiteral("tsObs"));
    PageAdicionais->addTab(tsCliente, QStringLiteral("Dados Adicionais Clientes"));
    PageAdicionais->addTab(tsFornecedor, QStringLiteral("Dados Adicionais Fornecedores"));
    PageAdicionais->addTab(tsObs, QStringLiteral("Observações"));
    // Stretch 1 gives the inner tabs all height left over by the fixed top panel.
    layout->addWidget(PageAdicionais, 1);
    CriaCliente();
    CriaFornecedor();
    auto* obsLayout = new QVBoxLayout(tsObs);
    Obs = new TLabelDBMemo(tsObs);
    Obs->setObjectName(QStringLiteral("Obs"));
    // The observations memo edits the OBS column of the same record as the panels.
    Obs->SetDataSource(form->dsCliFor);
    Obs->SetDataField(QStringLiteral("OBS"));
    obsLayout->addWidget(Obs);
}

TFraCliForGeral::~TFraCliForGeral() = default;

void TFraCliForGeral::CriaGeral()
{
    using namespace mancliforcontroles;
    TKxDataSource* ds = m_form->dsCliFor;
    // Controls are placed by absolute x and by rows kLinha apart; the minimum height covers three
    // rows plus a margin.
    PanelEdit = Painel(this, "PanelEdit");
    PanelEdit->setMinimumHeight(3 * kLinha + 8);
    ldbNomeResumido = Edit(PanelEdit, "ldbNomeResumido", QStringLiteral("Nome Fantasia"), ds, QStringLiteral("NOMERESUMIDO"), 8, 0, 300);
    ldbRG = Edit(PanelEdit, "ldbRG", QStringLiteral("RG"), ds, QStringLiteral("RG"), 316, 0, 130);
    ldbDataCadastro = Edit(PanelEdit, "ldbDataCadastro", QStringLiteral("Data de Cadastro"), ds, QStringLiteral("DATACADASTRO"), 454, 0, 100);
    ldbDataAltSit = Edit(PanelEdit, "ldbDataAltSit", QStringLiteral("Data Alteração Situação"), ds, QStringLiteral("DATAALTSIT"), 562, 0, 130);
    // The date can be seen but not typed into or reached with Tab.
    ldbDataAltSit->SetReadOnly(true);
    ldbDataAltSit->setFocusPolicy(Qt::NoFocus);
    ldbEmail = Edit(PanelEdit, "ldbEmail", QStringLiteral("E-Mail ( ; )"), ds, QStringLiteral("EMAIL"), 8, kLinha, 300);
    ldbHomePage = Edit(PanelEdit, "ldbHomePage", QStringLiteral("Home Page"), ds, QStringLiteral("HOMEPAGE"), 316, kLinha, 238);
    // Texts and keys pair by position: Ativo stores "A", Inativo "I", Bloqueado "B", Bloqueado
    // para Suporte "S" and Inadimplente "D".
    ldbSituacao = Combo(PanelEdit, "ldbSituacao", QStringLiteral("Situação"), ds, QStringLiteral("SITUACAO"),
                        {QStringLiteral("Ativo"), QStringLiteral("Inativo"), QStringLiteral("Bloqueado"),
                         QStringLiteral("Bloqueado para Suporte"), QStringLiteral("Inadimplente")},
                        {QStringLiteral("A"), QStringLiteral("I"), QStringLiteral("B"), QStringLiteral("S"), QStringLiteral("D")},
                        562, kLinha, 170);
    ldbSituacao->setToolTip(QStringLiteral("A Situação so pode ser alterada dependendo da permissão."));
    ldbReferencia = Edit(PanelEdit, "ldbReferencia", QStringLiteral("Referência"), ds, QStringLiteral("REFERENCIA"), 8, 2 * kLinha, 150);
    ldbFone = Edit(PanelEdit, "ldbFone", QStringLiteral("Fone"), ds, QStringLiteral("FONE"), 166, 2 * kLinha, 130);
    ldbFone->SetMascara(QStringLiteral("(99) 9999-9999999;0; "));
    ldbMatriz = Locate(PanelEdit, "ldbMatriz", QStringLiteral("Cliente"), ds, QStringLiteral("FK_MATRIZ"),
                       QStringLiteral("ALLCLIFOR"), QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"), 304, 2 * kLinha, 250);
    // Only parties with SITUACAO 'A', the value Ativo stores above, can be picked as the matrix.
    ldbMatriz->SetLocateWhere(QStringLiteral("SITUACAO = 'A'"));
    ldbFormacao = Locate(PanelEdit, "ldbFormacao", QStringLiteral("Formação"), ds, QStringLiteral("FORMACAOPROF"),
                         QStringLiteral("ALLCLIFORFORMACAO"), QStringLiteral("PK_CLIFORFORMACAO"), QStringLiteral("DESCRICAO"),
                         562, 2 * kLinha, 170);
    ldbAceitaAdiantamento = Check(PanelEdit, "ldbAceitaAdiantamento", QStringLiteral("Controla Adiantamento"), ds,
                                  QStringLiteral("ACEITAADIANTAMENTO"), 740, 2 * kLinha, 160);
    // Bound to ACEITAADIANTAMENTO, but hidden, so the user cannot change it here.
    ldbAceitaAdiantamento->setVisible(false);

    // Each field's own check when it is left.
    for (QWidget* campo : std::initializer_list<QWidget*>{ldbNomeResumido, ldbRG, ldbDataCadastro, ldbSituacao}) {
        // A control that isn't a TKxExitControl is skipped without error; each one that is hands
        // itself to the form's ValidaDados when focus leaves it.
        if (auto* exit = dynamic_cast<TKxExitControl*>(campo))
            exit->OnExit = [this](QWidget* sender) { m_form->ValidaDados(sender); };
    }
}

void TFraCliForGeral::CriaCliente()
{
    using namespace mancliforcontroles;
    using namespace mancliforgeral;
    TKxDataSource* ds = m_form->dsCliFor;
    auto* layout = new QVBoxLayout(tsCliente);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelCli = Painel(tsCliente, "PanelCli");
    layout->addWidget(PanelCli);
    // Rows grow by kLinha from 0, and the panel's minimum height is taken from the last row.
    int y = 0;
    ldbZFM = Check(PanelCli, "ldbZFM", QStringLiteral("Z.F.M."), ds, QStringLiteral("ZFM"), 8, y, 80);
    ldbSubTributaria = Check(PanelCli, "ldbSubTributaria", QStringLiteral("Subst.Tributária"), ds, QStringLiteral("SUBTRIBUTARIA"), 96, y, 130);
    ldbOptanteSimples = Check(PanelCli, "ldbOptanteSimples", QStringLiteral("Optante Simples"), ds, QStringLiteral("OPTANTESIMPLES"), 234, y, 130);
    ldbPercEncargo = Edit(PanelCli, "ldbPercEncargo", QStringLiteral("% Enc. Financ."), ds, QStringLiteral("PERCENCARGO"), 372, y, 90);
    ldbLimiteCredito = Edit(PanelCli, "ldbLimiteCredito", QStringLiteral("Limite de Crédito"), ds, QStringLiteral("LIMITECREDITO"), 470, y, 110);
    ldbDescontoNegociado = Edit(PanelCli, "ldbDescontoNegociado", QStringLiteral("% Desc. Venda"), ds, QStringLiteral("DESCONTONEGOCIADO"), 588, y, 90);
    y += kLinha;
    ldbInicPrazoVenc = Combo(PanelCli, "ldbInicPrazoVenc", QStringLiteral("Início Prazo Pagamento"), ds, QStringLiteral("INICPRAZOVENC"),
                             {QStringLiteral("1 - Emissão"), QStringLiteral("2 - Dia Fixo")}, {QStringLiteral("1"), QStringLiteral("2")}, 8, y, 150);
    ldbVencAPartir = Combo(PanelCli, "ldbVencAPartir", QStringLiteral("Vencimento a partir de"), ds, QStringLiteral("VENCAPARTIR"),
                           {QStringLiteral("1 - Nota Fiscal"), QStringLiteral("2 - Pedido")}, {QStringLiteral("1"), QStringLiteral("2")}, 166, y, 150);
    ldbDiaFixoVenc = Edit(PanelCli, "ldbDiaFixoVenc", QStringLiteral("Dia Fixo Mês"), ds, QStringLiteral("DIAFIXOVENC"), 324, y, 80);
    ldbDiaSemana = Combo(PanelCli, "ldbDiaSemana", QStringLiteral("Dia da semana p/vencto."), ds,
                         QStringLiteral("DIAFIXOVENCIMENTOSEMANA"), kDiasSemana, kDiasSemanaChaves, 412, y, 150);
    ldbCondPagto = Locate(PanelCli, "ldbCondPagto", QStringLiteral("Condição de Pagamento default"), ds, QStringLiteral("FK_CONDPAGTO"),
                          QStringLiteral("FATCONDPAGTO"), QStringLiteral("PK_CONDPAGTO"), QStringLiteral("DESCRICAO"), 570, y, 220);
    y += kLinha;
    ldbDesdobramentoIPI = Combo(PanelCli, "ldbDesdobramentoIPI", QStringLiteral("Desdobramento de IPI"), ds,
                                QStringLiteral("DESDOBRAMENTOIPI"), kDesdobramentoIPI, kUmDoisTres, 8, y, 300);
    ldbDesdobramentoST = Combo(PanelCli, "ldbDesdobramentoST", QStringLiteral("Desdobramento Substituição Tributária"), ds,
                               QStringLiteral("DESDOBRAMENTOSUBSTRIB"), kDesdobramentoST, kUmDoisTres, 316, y, 300);
    y += kLinha;
    // Built with empty lists; CarregaInstrucoes fills texts and keys later.
    ldbInstrucaoCobranca = Combo(PanelCli, "ldbInstrucaoCobranca", QStringLiteral("Instrução de Cobrança"), ds,
                                 QStringLiteral("FK_INSTRUCAOCOBRANCA"), {}, {}, 8, y, 270);
    auto* limpa = Botao(PanelCli, "btnLimpaInstrucao", QStringLiteral("X"), 282, y, 24);
    limpa->setToolTip(QStringLiteral("Limpar Campo"));
    btnLimpaInstrucao = limpa;
    connect(limpa, &QPushButton::clicked, this, [this] {
        // Clearing writes a null FK_INSTRUCAOCOBRANCA only while qCliFor is being edited;
        // otherwise the click does nothing.
        if (Editando(m_form->qCliFor))
            m_form->qCliFor->FieldByName(QStringLiteral("FK_INSTRUCAOCOBRANCA"))->SetValue(QVariant());
    });
    ldbTabPreco = Locate(PanelCli, "ldbTabPreco", QStringLiteral("Tabela de Preço"), ds, QStringLiteral("FK_TABPRECO"),
                         QStringLiteral("FATTABPRECO"), QStringLiteral("PK_TABPRECO"), QStringLiteral("DESCRICAO"), 316, y, 220);
    ldbContaCli = Edit(PanelCli, "ldbContaCli", QStringLiteral("Conta Contábil"), ds, QStringLiteral("CTACTB_CLI_REC"), 544, y, 150);
    y += kLinha;
    ldbBancoCli = Locate(PanelCli, "ldbBancoCli", QStringLiteral("Banco"), ds, QStringLiteral("BANCO"), QStringLiteral("ALLBANCOS"),
                         QStringLiteral("PK_BANCOS"), QStringLiteral("NOMECOMPLETO"), 8, y, 200);
    ldbAgenciaCli = Edit(PanelCli, "ldbAgenciaCli", QStringLiteral("Agência"), ds, QStringLiteral("AGENCIA"), 216, y, 70);
    ldbAgenciaDigCli = Edit(PanelCli, "ldbAgenciaDigCli", QStringLiteral("DV"), ds, QStringLiteral("AGENCIADIG"), 294, y, 30);
    ldbContaCorrenteCli = Edit(PanelCli, "ldbContaCorrenteCli", QStringLiteral("Conta Corrente"), ds, QStringLiteral("CONTACORRENTE"), 332, y, 110);
    ldbContaCorrenteDigCli = Edit(PanelCli, "ldbContaCorrenteDigCli", QStringLiteral("DV"), ds, QStringLiteral("CONTACORRENTEDIG"), 450, y, 30);
    ldbCodIbama = Edit(PanelCli, "ldbCodIbama", QStringLiteral("Cod. IBAMA"), ds, QStringLiteral("CODIBAMA"), 488, y, 100);
    ldbMacroCliente = Locate(PanelCli, "ldbMacroCliente", QStringLiteral("F.Fiscal"), ds, QStringLiteral("FK_MACROCLIENTE"),
                             QStringLiteral("FATMACRO"), QStringLiteral("PK_MACRO"), QStringLiteral("DESCRICAO"), 596, y, 200);
    y += kLinha;
    btnConfiguracoes = Botao(PanelCli, "btnConfiguracoes", QStringLiteral("Configurações"), 8, y, 120);
    btnUltimasVendas = Botao(PanelCli, "btnUltimasVendas", QStringLiteral("Últimas Vendas"), 136, y, 120);
    PanelCli->setMinimumHeight(y + kLinha);

    // Choosing either payment start nulls the fixed day while editing, so a day kept from before
    // the choice is dropped.
    connect(ldbInicPrazoVenc, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (Editando(m_form->qCliFor))
            m_form->qCliFor->FieldByName(QStringLiteral("DIAFIXOVENC"))->SetValue(QVariant());
    });
    // textEdited comes only from typing, not from the field being loaded, so loaded values are
    // handled by HabilitaPaineis instead.
    connect(ldbDiaFixoVenc, &QLineEdit::textEdited, this, [this](const QString&) { DiaFixoMudou(); });
    connect(ldbDiaSemana, qOverload<int>(&QComboBox::activated), this, [this](int) { DiaSemanaMudou(); });
    // Leaving the client's bank re-runs AjustaBanco, which reads the supplier tab's locate; both
    // locates are bound to BANCO.
    ldbBancoCli->OnExit = [this](QWidget*) { AjustaBanco(); };
}

void TFraCliForGeral::CriaFornecedor()
{
    using namespace mancliforcontroles;
    using namespace mancliforgeral;
    TKxDataSource* ds = m_form->dsCliFor;
    auto* layout = new QVBoxLayout(tsFornecedor);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelFor = Painel(tsFornecedor, "PanelFor");
    layout->addWidget(PanelFor);
    int y = 0;
    // These bank, agency and account editors repeat the client tab's columns, so an edit on either
    // page changes the same qCliFor field.
    ldbBancoFor = Locate(PanelFor, "ldbBancoFor", QStringLiteral("Banco"), ds, QStringLiteral("BANCO"), QStringLiteral("ALLBANCOS"),
                         QStringLiteral("PK_BANCOS"), QStringLiteral("NOMECOMPLETO"), 8, y, 200);
    ldbAgenciaFor = Edit(PanelFor, "ldbAgenciaFor", QStringLiteral("Agência"), ds, QStringLiteral("AGENCIA"), 216, y, 70);
    ldbAgenciaDigFor = Edit(PanelFor, "ldbAgenciaDigFor", QStringLiteral("DV"), ds, QStringLiteral("AGENCIADIG"), 294, y, 30);
    ldbContaCorrenteFor = Edit(PanelFor, "ldbContaCorrenteFor", QStringLiteral("Conta Corrente"), ds, QStringLiteral("CONTACORRENTE"), 332, y, 110);
    ldbContaCorrenteDigFor = Edit(PanelFor, "ldbContaCorrenteDigFor", QStringLiteral("DV"), ds, QStringLiteral("CONTACORRENTEDIG"), 450, y, 30);
    ldbContaFor = Edit(PanelFor, "ldbContaFor", QStringLiteral("Conta Contábil"), ds, QStringLiteral("CTACTB_FOR_DES"), 488, y, 150);
    y += kLinha;
    ldbCondPagtoFor = Locate(PanelFor, "ldbCondPagtoFor", QStringLiteral("Condição de Pagamento default"), ds, QStringLiteral("FK_CONDPAGTO"),
                             QStringLiteral("FATCONDPAGTO"), QStringLiteral("PK_CONDPAGTO"), QStringLiteral("DESCRICAO"), 8, y, 220);
    ldbDesdobramentoIPIFor = Combo(PanelFor, "ldbDesdobramentoIPIFor", QStringLiteral("Desdobramento de IPI"), ds,
                                   QStringLiteral("DESDOBRAMENTOIPI"), kDesdobramentoIPI, kUmDoisTres, 236, y, 300);
    y += kLinha;
    ldbDiaFixoVencFor = Edit(PanelFor, "ldbDiaFixoVencFor", QStringLiteral("Dia Fixo Mês"), ds, QStringLiteral("DIAFIXOVENC"), 8, y, 80);
    ldbDiaSemanaFor = Combo(PanelFor, "ldbDiaSemanaFor", QStringLiteral("Dia da semana p/vencto."), ds,
                            QStringLiteral("DIAFIXOVENCIMENTOSEMANA"), kDiasSemana, kDiasSemanaChaves, 96, y, 150);
    ldbMacroFor = Locate(PanelFor, "ldbMacroFor", QStringLiteral("F.Fiscal Fornecedor"), ds, QStringLiteral("FK_MACROFORN"),
                         QStringLiteral("FATMACRO"), QStringLiteral("PK_MACRO"), QStringLiteral("DESCRICAO"), 254, y, 220);
    y += kLinha;
    auto* compras = Botao(PanelFor, "btnUltimasCompras", QStringLiteral("Últimas Compras"), 8, y, 130);
    btnUltimasCompras = compras;
    PanelFor->setMinimumHeight(y + kLinha);
    connect(compras, &QPushButton::clicked, this, [this] { UltimasCompras(); });
    // The supplier's day and weekday run the same rules as the client's, with the same shared
    // fields.
    connect(ldbDiaFixoVencFor, &QLineEdit::textEdited, this, [this](const QString&) { DiaFixoMudou(); });
    connect(ldbDiaSemanaFor, qOverload<int>(&QComboBox::activated), this, [this](int) { DiaSemanaMudou(); });
    ldbBancoFor->OnExit = [this](QWidget*) { AjustaBanco(); };
}

void TFraCliForGeral::HabilitaPaineis(bool habilita)
{
    // Obs is cast so the braced list has one element type; disabling a panel also disables every
    // control inside it.
    for (QWidget* painel : {PanelEdit, PanelCli, PanelFor, static_cast<QWidget*>(Obs)})
        painel->setEnabled(habilita);
    if (habilita) {
        // The exclusions hold for what was loaded too.
        DiaFixoMudou();
    }
    // Runs whether the panels are enabled or disabled.
    AjustaBanco();
}

void TFraCliForGeral::GravaPrimeirosItens()
{
    TKxDataSet* q = m_form->qCliFor;
    // Index 0 and -1 (nothing shown) both write "1", the key of the first item of either list.
    // Unlike the field-clearing handlers, this doesn't check Editando.
    if (ldbVencAPartir->currentIndex() <= 0)
        q->FieldByName(QStringLiteral("VENCAPARTIR"))->SetAsString(QStringLiteral("1"));
    if (ldbInicPrazoVenc->currentIndex() <= 0)
        q->FieldByName(QStringLiteral("INICPRAZOVENC"))->SetAsString(QStringLiteral("1"));
}

void TFraCliForGeral::ClienteMarcado()
{
    // Shown on the first item, the save then writes it.
    for (TLabelDBComboBox* combo : {ldbVencAPartir, ldbInicPrazoVenc}) {
        // Only a combo that shows nothing is moved; a chosen item is kept.
        if (combo->currentIndex() < 0)
            combo->setCurrentIndex(0);
    }
}

void TFraCliForGeral::AjustaBanco()
{
    // Blank or whitespace-only text disables all eight agency and account editors on both tabs;
    // any bank code enables them.
    const bool banco = !ldbBancoFor->text().trimmed().isEmpty();
    for (QWidget* campo : std::initializer_list<QWidget*>{ldbAgenciaCli, ldbAgenciaDigCli, ldbContaCorrenteCli, ldbContaCorrenteDigCli,
                                                          ldbAgenciaFor, ldbAgenciaDigFor, ldbContaCorrenteFor, ldbContaCorrenteDigFor})
        campo->setEnabled(banco);
}

void TFraCliForGeral::DiaFixoMudou()
{
    // Raised while one of the two rules writes a field, so a handler reached during that write
    // returns instead of undoing it.
    if (m_ajustando)
        return;
    TKxDataSet* q = m_form->qCliFor;
    // The day typed on either tab is the one field.
    const QString texto = ldbDiaFixoVenc->hasFocus() ? ldbDiaFixoVenc->text()
                          : ldbDiaFixoVencFor->hasFocus() ? ldbDiaFixoVencFor->text()
                          : (q->Active() ? q->FieldByName(QStringLiteral("DIAFIXOVENC"))->AsString() : QString());
    // Example: typing "10" while the weekday holds "3" and the record is being edited nulls the
    // weekday and disables both weekday combos; typing "0" or clearing the text keeps the weekday
    // and enables the combos.
    const bool dia = mancliforgeral::DiaInformado(texto);
    if (dia && mancliforcontroles::Editando(q) && !q->FieldByName(QStringLiteral("DIAFIXOVENCIMENTOSEMANA"))->IsNull()) {
        m_ajustando = true;
        q->FieldByName(QStringLiteral("DIAFIXOVENCIMENTOSEMANA"))->SetValue(QVariant());
        m_ajustando = false;
    }
    // Outside editing the weekday is never nulled, but the combos still follow the day.
    ldbDiaSemana->setEnabled(!dia);
    ldbDiaSemanaFor->setEnabled(!dia);
}

void TFraCliForGeral::DiaSemanaMudou()
{
    if (m_ajustando)
        return;
    TKxDataSet* q = m_form->qCliFor;
    // With qCliFor closed nothing changes, not even the enable states.
    if (!q->Active())
        return;
    const QString dia = q->FieldByName(QStringLiteral("DIAFIXOVENC"))->AsString();
    const QString semana = q->FieldByName(QStringLiteral("DIAFIXOVENCIMENTOSEMANA"))->AsString().trimmed();
    // A null, blank or "0" weekday ("Não utilizar") counts as none.
    const bool semanaEscolhida = !semana.isEmpty() && semana != QLatin1String("0");
    // Example: weekday "4" with day "15" while editing nulls the day and disables both day
    // editors; choosing "Não utilizar" afterwards enables them again.
    if (semanaEscolhida && !dia.trimmed().isEmpty() && mancliforcontroles::Editando(q)) {
        m_ajustando = true;
        q->FieldByName(QStringLiteral("DIAFIXOVENC"))->SetValue(QVariant());
        m_ajustando = false;
    }
    ldbDiaFixoVenc->setEnabled(!semanaEscolhida);
    ldbDiaFixoVencFor->setEnabled(!semanaEscolhida);
    // The weekday combos are enabled in every case, which releases a disable left by DiaFixoMudou.
    ldbDiaSemana->setEnabled(true);
    ldbDiaSemanaFor->setEnabled(true);
}

void TFraCliForGeral::CarregaInstrucoes()
{
    if (m_instrucoesLidas)
        return;
    // The flag goes up before the query runs, so this frame reads the list at most once.
    m_instrucoesLidas = true;
    std::unique_ptr<TKxDataSet> lista = OpenSQL(
        QStringLiteral("SELECT PK_INSTRUCAOCOBRANCA, DESCRICAO FROM FININSTRUCAOCOBRANCA ORDER BY DESCRICAO"));
    QStringList itens, chaves;
    // Keys come from column 0 and descriptions from column 1, kept parallel and in description
    // order; an empty table leaves the combo with no items.
    for (lista->First(); !lista->Eof(); lista->Next()) {
        chaves << lista->Fields(0)->AsString();
        itens << lista->Fields(1)->AsString();
    }
    ldbInstrucaoCobranca->SetItems(itens);
    ldbInstrucaoCobranca->SetItemsKey(chaves);
    // Called after both lists are set, so the shown text is worked out against the new items.
    ldbInstrucaoCobranca->UpdateText();
}

void TFraCliForGeral::UltimasCompras()
{
    const qint64 chave = m_form->ChaveCliFor();
    // A key of 0 or below means no stored party, and nothing opens.
    if (chave <= 0)
        return;
    // The older order tables keep the purchases; the latest ten items of the supplier.
    TLookUpForm busca;
    busca.setObjectName(QStringLiteral("lkfUltCompras"));
    busca.Title = QStringLiteral("Últimas Compras");
    // Only orders with TIPOPEDIDO 'E' for this party, reached through their invoices; a null
    // CANCELADA counts as not cancelled, and the LEFT JOIN keeps items whose product row is
    // missing. FIRST 10 with the descending emission order keeps the ten most recent rows, and an
    // order with two invoices lists each item twice.
    busca.SetSQL({QStringLiteral(
        "SELECT FIRST 10 PI.FK_PRODUTO AS PRODUTO, PR.DESCRICAORED AS DESCRICAO_PRODUTO, PI.PRUNITARIOREAL AS PRECO_UNIT, "
        "PI.QTDERESERVA AS QUANTIDADE, PI.TOTALITEMLIQUIDO AS TOTAL, NF.PK_NOTAFISCAL AS NF, NF.EMISSAO AS EMISSAO_NF "
        "FROM FATPEDIDOITEM PI JOIN FATPEDIDO P ON P.PK_PEDIDO = PI.FK_PEDIDO "
        "JOIN FATNOTAFISCAL NF ON NF.FK_PEDIDO = P.PK_PEDIDO "
        "LEFT JOIN FATPRODUTO PR ON PR.PK_PRODUTO = PI.FK_PRODUTO "
        "WHERE P.TIPOPEDIDO = 'E' AND COALESCE(NF.CANCELADA, 0) <> 1 AND P.FK_CLIFOR = ")
                  + QString::number(chave) + QStringLiteral(" ORDER BY NF.EMISSAO DESC")});
    busca.Execute();
}
