#include "frmcrecchequeterceiro.h"

#include "chequeterceirotelas.h"
#include "crecdao.h"
#include "fincrec.h"

#include "dm.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "msgstack.h"
#include "runtimesession.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmcrecchequeterceiro {

using chequeterceirotelas::U;

using chequeterceirotelas::Campo;

}  // namespace frmcrecchequeterceiro

TFrmCRecChequeTerceiro::TFrmCRecChequeTerceiro(QWidget* parent)
    : TFrmChequeTerceiroTitulos(
          {"FrmCRecChequeTerceiro",
           QStringLiteral("Recebimento Cheque Terceiro"),
           chequeterceirotelas::U("Informe o cliente e o período dos títulos a receber com cheques."),
           QStringLiteral("Cliente"),
           QStringLiteral("Cliente = 1"),
           {TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMDOCTO"), chequeterceirotelas::U("Número Docto."), 100),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORPARCELA"), chequeterceirotelas::U("Valor Título"), 90),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORBRUTORECEBIDO"), QStringLiteral("Valor Recebido"), 90),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("SALDORECEBER"), chequeterceirotelas::U("Saldo à Receber"),
                                            90),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Nome Cliente"), 180),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTPREVISAOREC"), chequeterceirotelas::U("Previsão Recebto."),
                                            90),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTVENCIMENTO"), QStringLiteral("Vencimento"), 90),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTEMISSAO"), chequeterceirotelas::U("Emissão"), 90),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_CREC"), QStringLiteral("ID"), 60)},
           {QStringLiteral("VALORPARCELA"), QStringLiteral("SALDORECEBER")}},
          parent)
{
    using namespace frmcrecchequeterceiro;
    using chequeterceirotelas::NovaData;
    using chequeterceirotelas::Protegido;

    // Lançamento de Cheques
    tsCheques = new QWidget;
    auto* cheques = new QVBoxLayout(tsCheques);
    auto* entrada = new QGridLayout;
    const auto rotulo = [this, entrada](const QString& texto, QWidget* campo, int linha, int coluna) {
        entrada->addWidget(new QLabel(texto, tsCheques), linha, coluna);
        entrada->addWidget(campo, linha + 1, coluna);
    };
    edtNumero = new QLineEdit(tsCheques);
    edtNumero->setObjectName(QStringLiteral("edtNumero"));
    edtNumero->setMaxLength(30);
    edtValor = new QLineEdit(tsCheques);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight);
    FK_Banco = new TKxLocateCode(tsCheques);
    FK_Banco->setObjectName(QStringLiteral("FK_Banco"));
    FK_Banco->SetCaption(QStringLiteral("Banco"));
    FK_Banco->LocateTable = QStringLiteral("AllBancos");
    FK_Banco->SetLocateKeyField(QStringLiteral("Pk_Bancos"));
    FK_Banco->SetLocateSearchFields(QStringLiteral("NomeCompleto;NomeReduzido"));
    FK_Banco->SetLocateDisplayField(QStringLiteral("NomeCompleto"));
    FK_Banco->SetDataSource(FonteFiltro());
    FK_Banco->SetDataField(QStringLiteral("Fk_Banco"));
    edtCedente = new QLineEdit(tsCheques);
    edtCedente->setObjectName(QStringLiteral("edtCedente"));
    edtCedente->setMaxLength(100);
    dtRecebimento = NovaData(tsCheques, QStringLiteral("dtRecebimento"));
    dtVencimento = NovaData(tsCheques, QStringLiteral("dtVencimento"));
    edtReferencia = new QLineEdit(tsCheques);
    edtReferencia->setObjectName(QStringLiteral("edtReferencia"));
    edtReferencia->setMaxLength(100);
    edtExcedente = new QLineEdit(tsCheques);
    edtExcedente->setObjectName(QStringLiteral("edtExcedente"));
    edtExcedente->setReadOnly(true);
    edtExcedente->setAlignment(Qt::AlignRight);
    rotulo(U("Número"), edtNumero, 0, 0);
    rotulo(QStringLiteral("Valor"), edtValor, 0, 1);
    rotulo(QStringLiteral("Cedente"), edtCedente, 0, 2);
    rotulo(QStringLiteral("Data Recebimento"), dtRecebimento, 2, 0);
    rotulo(QStringLiteral("Data Vencimento"), dtVencimento, 2, 1);
    rotulo(U("Referência"), edtReferencia, 2, 2);
    entrada->addWidget(FK_Banco, 4, 0, 1, 2);
    rotulo(U("Valor Excedente Cheque Terc."), edtExcedente, 4, 2);
    btAdicionar = new QPushButton(QStringLiteral("Adicionar"), tsCheques);
    btAdicionar->setObjectName(QStringLiteral("btAdicionar"));
    btRemover = new QPushButton(QStringLiteral("Remover"), tsCheques);
    btRemover->setObjectName(QStringLiteral("btRemover"));
    auto* botoesCheques = new QHBoxLayout;
    botoesCheques->addWidget(btAdicionar);
    botoesCheques->addWidget(btRemover);
    botoesCheques->addStretch(1);
    lblStatusCheques = new QLabel(tsCheques);
    botoesCheques->addWidget(lblStatusCheques);
    m_cheques = new TKxDataSet(this);
    m_cheques->FieldDefs() = {Campo("numero", ftString, 30),      Campo("fk_banco", ftString, 3),
                              Campo("valor", ftBCD, 4, 18),        Campo("datarecebimento", ftDate),
                              Campo("dataemissao", ftDate),        Campo("cedente", ftString, 100)};
    m_cheques->CreateDataSet();
    m_dsCheques = new TKxDataSource(this);
    m_dsCheques->SetDataSet(m_cheques);
    dbgCheques = new TKxDbGrid(tsCheques);
    dbgCheques->setObjectName(QStringLiteral("dbgCheques"));
    dbgCheques->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("numero"), U("Nº Cheque"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("fk_banco"), U("Nº Banco"), 60),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("valor"), QStringLiteral("Valor"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("datarecebimento"), QStringLiteral("Data Recebimento"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("dataemissao"), QStringLiteral("Data Vencimento"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("cedente"), QStringLiteral("Cedente"), 200)};
    dbgCheques->ColumnsChanged();
    chequeterceirotelas::FormataValores(dbgCheques, {QStringLiteral("valor")});
    dbgCheques->SetDataSource(m_dsCheques);
    cheques->addLayout(entrada);
    cheques->addLayout(botoesCheques);
    cheques->addWidget(dbgCheques, 1);
    Pages->addTab(tsCheques, U("Lançamento de Cheques"));

    CriaProcesso();

    connect(btAdicionar, &QPushButton::clicked, this, [this] { Protegido([this] { btAdicionarClick(); }); });
    connect(btRemover, &QPushButton::clicked, this, [this] { Protegido([this] { btRemoverClick(); }); });
    connect(edtNumero, &QLineEdit::textChanged, this, [this] { AtualizaBotoesCheque(); });
    connect(edtValor, &QLineEdit::textChanged, this, [this] { AtualizaBotoesCheque(); });
    connect(edtCedente, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            edtCedente->setText(t.toUpper());
    });
    connect(edtReferencia, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            edtReferencia->setText(t.toUpper());
    });
    FK_Banco->AfterSetField = [this](QObject*) { AtualizaBotoesCheque(); };
    dbgTitulos->OnDblClick = [this](TKxDbGrid*) { Protegido([this] { dbgTitulosDblClick(); }); };
}

TFrmCRecChequeTerceiro::~TFrmCRecChequeTerceiro()
{
    dbgCheques->SetDataSource(nullptr);
}

void TFrmCRecChequeTerceiro::SetBanco(const QString& banco)
{
    Filtro()->Edit();
    Filtro()->FieldByName(QStringLiteral("Fk_Banco"))->SetAsString(banco);
    Filtro()->Post();
    AtualizaBotoesCheque();
}

void TFrmCRecChequeTerceiro::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_ativo)
        return;
    m_ativo = true;
    m_simples = TChequeTerceiroHandle::SimplesCadastro();
    const QDate hoje = GetDefaultConnection()->DATE();
    IniciaPeriodo(hoje);
    dtRecebimento->setDate(hoje);
    dtVencimento->setDate(hoje);
    if (m_simples) {
        SetPaginas({tsFiltros, tsCheques, tsProcesso});
        for (QWidget* w : QList<QWidget*>{rbVencimento, rbPrevisao, dtVencimentoIni, dtVencimentoFim, dtPrevisaoIni,
                                          dtPrevisaoFim})
            w->parentWidget()->setVisible(false);
    }
    AtualizaStatus();
    AtualizaBotoesCheque();
    FK_CliFor->setFocus();
}

TKxDecimal TFrmCRecChequeTerceiro::TotalCheques() const
{
    TKxDecimal total(0, 2);
    for (const TChequeRecebido& c : m_entradas)
        total += c.Valor;
    return total;
}

bool TFrmCRecChequeTerceiro::PodeAvancar(QWidget* nextPage)
{
    using chequeterceirotelas::U;
    if (nextPage == tsTitulos || (m_simples && nextPage == tsCheques && Pages->currentWidget() == tsFiltros)) {
        if (Cliente() <= 0) {
            Mensagem(U("É obrigatório informar o cliente."));
            FK_CliFor->setFocus();
            return false;
        }
    }
    if (nextPage == tsCheques && !m_simples) {
        if (dbgTitulos->SelectedCount() == 0) {
            Mensagem(U("Selecione ao menos 1 título para prosseguir."));
            return false;
        }
        if (TfinCRec::SaldoAdiantamento(Cliente()).Sign() > 0) {
            Mensagem(U("Existe Saldo de adiantamento para esse Cliente."));
            return false;
        }
    }
    if (nextPage == tsProcesso) {
        if (m_entradas.isEmpty()) {
            Mensagem(U("Insira ao menos 1 cheque para prosseguir."));
            return false;
        }
        const QString pergunta = m_simples ? U("Confirma gravação dos cheques preenchidos ?")
                                           : U("Confirma Baixa dos Títulos selecionados ?");
        if (Pergunta(pergunta) != IDYES)
            return false;
    }
    return true;
}

void TFrmCRecChequeTerceiro::tsTitulosShow()
{
    AbreTitulos(TCRecDAO::SqlTitulosParaBaixa(RunTimeSession()->GetERPInfo()->IdEmpresa, TipoPeriodo(), QString(),
                                              QString(), Cliente(), TKxDecimal(), TKxDecimal(), InicioPeriodo(),
                                              FimPeriodo()));
    AtualizaStatus();
    VerificaAdiantamento();
}

void TFrmCRecChequeTerceiro::VerificaAdiantamento()
{
    using chequeterceirotelas::U;
    m_adiantamento = TfinCRec::SaldoAdiantamento(Cliente());
    if (m_adiantamento.Sign() > 0)
        Mensagem(U("ATENÇÃO\r\nExiste um saldo de adiantamento para este cliente.\r\n R$ ") +
                 chequeterceirotelas::Formata(m_adiantamento) + QStringLiteral("\r\n") +
                 U("Clique duas vezes sobre algum titulo para baixar esse Saldo antes de continuar."));
}

void TFrmCRecChequeTerceiro::dbgTitulosDblClick()
{
    if (m_adiantamento.Sign() <= 0 || !m_titulos || m_titulos->IsEmpty() || !DM())
        return;
    const qint64 titulo = m_titulos->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt();
    if (DM()->MsgStack())
        DM()->MsgStack()->Push(nullptr, QStringLiteral("manCRec"),
                               {QStringLiteral("ConsultaCReceber"), titulo, QVariant::fromValue(m_adiantamento)});
    if (QAction* acao = DM()->FindAction(QStringLiteral("actFinRecTitulos"))) {
        const QString dica = acao->toolTip();
        acao->setToolTip(QStringLiteral("MODAL"));
        acao->trigger();
        acao->setToolTip(dica);
    }
    tsTitulosShow();
}

void TFrmCRecChequeTerceiro::AtualizaStatus()
{
    const TKxDecimal titulos = m_simples ? TKxDecimal() : TotalTitulos(QStringLiteral("SALDORECEBER"));
    if (!m_simples)
        MostraStatusTitulos(QStringLiteral("Receber"), titulos);
    const TKxDecimal cheques = TotalCheques();
    lblStatusCheques->setText(QStringLiteral(" %1 listado(s)   Cheques: %2")
                                  .arg(m_entradas.size())
                                  .arg(chequeterceirotelas::Formata(cheques)));
    MostraExcedente(cheques, titulos);
}

void TFrmCRecChequeTerceiro::tsChequesShow()
{
    dtRecebimento->setDate(GetDefaultConnection()->DATE());
    AtualizaStatus();
    AtualizaBotoesCheque();
    edtNumero->setFocus();
}

void TFrmCRecChequeTerceiro::AtualizaBotoesCheque()
{
    TKxField* banco = Filtro()->FieldByName(QStringLiteral("Fk_Banco"));
    btAdicionar->setEnabled(!edtNumero->text().trimmed().isEmpty() && !edtValor->text().trimmed().isEmpty() &&
                            !banco->IsNull() && !banco->AsString().trimmed().isEmpty());
    btRemover->setEnabled(!m_entradas.isEmpty());
}

void TFrmCRecChequeTerceiro::btAdicionarClick()
{
    TChequeRecebido c;
    c.Numero = edtNumero->text().trimmed();
    c.Valor = chequeterceirotelas::LeValor(edtValor->text());
    c.Banco = Filtro()->FieldByName(QStringLiteral("Fk_Banco"))->AsString().trimmed();
    c.Cedente = edtCedente->text().trimmed().toUpper();
    c.DataRecebimento = dtRecebimento->date();
    c.DataEmissao = dtVencimento->date();
    c.Referencia = edtReferencia->text().trimmed().toUpper();
    try {
        TChequeTerceiroHandle::ValidaCheque(c, m_entradas);
    } catch (const EKxError& e) {
        Mensagem(e.Message().mid(1));
        edtNumero->setFocus();
        return;
    }
    m_entradas << c;
    edtNumero->clear();
    edtValor->clear();
    edtCedente->clear();
    dtVencimento->setDate(dtRecebimento->date());
    SetBanco(QString());
    MostraEntradas();
    edtNumero->setFocus();
}

void TFrmCRecChequeTerceiro::btRemoverClick()
{
    if (m_entradas.isEmpty())
        return;
    const int linha = qBound(0, m_cheques->RecNo() - 1, int(m_entradas.size()) - 1);
    m_entradas.removeAt(linha);
    if (dtRecebimento->isEnabled())
        dtRecebimento->setDate(GetDefaultConnection()->DATE());
    MostraEntradas();
}

void TFrmCRecChequeTerceiro::MostraEntradas()
{
    dbgCheques->SetDataSource(nullptr);
    m_cheques->Close();
    m_cheques->CreateDataSet();
    for (const TChequeRecebido& c : m_entradas) {
        m_cheques->Append();
        m_cheques->FieldByName(QStringLiteral("numero"))->SetAsString(c.Numero);
        m_cheques->FieldByName(QStringLiteral("fk_banco"))->SetAsString(c.Banco);
        m_cheques->FieldByName(QStringLiteral("valor"))->SetAsBCD(c.Valor);
        m_cheques->FieldByName(QStringLiteral("datarecebimento"))->SetAsDate(c.DataRecebimento);
        m_cheques->FieldByName(QStringLiteral("dataemissao"))->SetAsDate(c.DataEmissao);
        m_cheques->FieldByName(QStringLiteral("cedente"))->SetAsString(c.Cedente);
        m_cheques->Post();
    }
    m_cheques->First();
    dbgCheques->SetDataSource(m_dsCheques);
    AtualizaStatus();
    AtualizaBotoesCheque();
}

void TFrmCRecChequeTerceiro::tsProcessoShow()
{
    ExecutaProcesso([this] {
        if (m_simples) {
            TChequeTerceiroHandle::Registra(Cliente(), m_entradas);
            return;
        }
        const QList<qint64> titulos =
            chequeterceirotelas::Marcados(dbgTitulos, m_titulos.get(), QStringLiteral("PK_CREC"));
        const bool liquidar = PerguntaLiquidar(TotalCheques(), TotalTitulos(QStringLiteral("SALDORECEBER")));
        TChequeTerceiroHandle::RecebeTitulos(Cliente(), titulos, m_entradas, liquidar);
    });
}
