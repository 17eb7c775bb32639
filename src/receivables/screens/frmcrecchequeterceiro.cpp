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

TKxFieldDef Campo(const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    d.Precision = precisao;
    return d;
}

QDate PrimeiroDia(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

}  // namespace frmcrecchequeterceiro

TFrmCRecChequeTerceiro::TFrmCRecChequeTerceiro(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace frmcrecchequeterceiro;
    using chequeterceirotelas::NovaData;
    using chequeterceirotelas::Protegido;
    setObjectName(QStringLiteral("FrmCRecChequeTerceiro"));
    setWindowTitle(QStringLiteral("Recebimento Cheque Terceiro"));
    resize(760, 540);

    m_filtro = new TKxDataSet(this);
    m_filtro->FieldDefs() = {Campo("Fk_CliFor", ftInteger), Campo("Fk_Banco", ftString, 3)};
    m_filtro->CreateDataSet();
    m_filtro->Append();
    m_dsFiltro = new TKxDataSource(this);
    m_dsFiltro->SetDataSet(m_filtro);

    // Filtros
    tsFiltros = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    Label2->setText(U("Informe o cliente e o período dos títulos a receber com cheques."));
    auto* filtros = static_cast<QVBoxLayout*>(tsBegin->layout());
    FK_CliFor = new TKxLocateCode(tsBegin);
    FK_CliFor->setObjectName(QStringLiteral("FK_CliFor"));
    FK_CliFor->SetCaption(QStringLiteral("Cliente"));
    FK_CliFor->LocateTable = QStringLiteral("AllCliFor");
    FK_CliFor->SetLocateKeyField(QStringLiteral("PK_CliFor"));
    FK_CliFor->SetLocateSearchFields(QStringLiteral("Nome;NomeResumido;CPF"));
    FK_CliFor->SetLocateDisplayField(QStringLiteral("Nome"));
    FK_CliFor->SetLocateWhere(QStringLiteral("Cliente = 1"));
    FK_CliFor->SetDataSource(m_dsFiltro);
    FK_CliFor->SetDataField(QStringLiteral("Fk_CliFor"));
    auto* periodo = new QGroupBox(U("Período"), tsBegin);
    auto* gradePeriodo = new QGridLayout(periodo);
    rbVencimento = new QRadioButton(QStringLiteral("Vencimento"), periodo);
    rbPrevisao = new QRadioButton(U("Previsão"), periodo);
    rbVencimento->setChecked(true);
    dtVencimentoIni = NovaData(periodo, QStringLiteral("dtVencimentoIni"));
    dtVencimentoFim = NovaData(periodo, QStringLiteral("dtVencimentoFim"));
    dtPrevisaoIni = NovaData(periodo, QStringLiteral("dtPrevisaoIni"));
    dtPrevisaoFim = NovaData(periodo, QStringLiteral("dtPrevisaoFim"));
    gradePeriodo->addWidget(rbVencimento, 0, 0);
    gradePeriodo->addWidget(dtVencimentoIni, 0, 1);
    gradePeriodo->addWidget(dtVencimentoFim, 0, 2);
    gradePeriodo->addWidget(rbPrevisao, 1, 0);
    gradePeriodo->addWidget(dtPrevisaoIni, 1, 1);
    gradePeriodo->addWidget(dtPrevisaoFim, 1, 2);
    filtros->addWidget(FK_CliFor);
    filtros->addWidget(periodo);
    filtros->addStretch(1);
    const auto habilitaPeriodo = [this] {
        dtVencimentoIni->setEnabled(rbVencimento->isChecked());
        dtVencimentoFim->setEnabled(rbVencimento->isChecked());
        dtPrevisaoIni->setEnabled(rbPrevisao->isChecked());
        dtPrevisaoFim->setEnabled(rbPrevisao->isChecked());
    };
    connect(rbVencimento, &QRadioButton::toggled, this, habilitaPeriodo);
    habilitaPeriodo();

    // Seleção de Títulos
    tsTitulos = new QWidget;
    auto* titulos = new QVBoxLayout(tsTitulos);
    dbgTitulos = new TKxDbGrid(tsTitulos);
    dbgTitulos->setObjectName(QStringLiteral("dbgTitulos"));
    dbgTitulos->SetCheckField(true);
    dbgTitulos->Columns() = {
        chequeterceirotelas::ColunaMarca(),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMDOCTO"), U("Número Docto."), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORPARCELA"), U("Valor Título"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORBRUTORECEBIDO"), QStringLiteral("Valor Recebido"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("SALDORECEBER"), U("Saldo à Receber"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Nome Cliente"), 180),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTPREVISAOREC"), U("Previsão Recebto."), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTVENCIMENTO"), QStringLiteral("Vencimento"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTEMISSAO"), U("Emissão"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_CREC"), QStringLiteral("ID"), 60)};
    dbgTitulos->ColumnsChanged();
    dbgTitulos->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (field && !field->IsNull() &&
            (column.FieldName == QLatin1String("VALORPARCELA") || column.FieldName == QLatin1String("SALDORECEBER")))
            text = chequeterceirotelas::Formata(field->AsBCD());
    };
    m_dsTitulos = new TKxDataSource(this);
    auto* botoesTitulos = new QHBoxLayout;
    btMarcarTodos = new QPushButton(QStringLiteral("Marcar Todos"), tsTitulos);
    btDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), tsTitulos);
    lblStatusTitulos = new QLabel(tsTitulos);
    botoesTitulos->addWidget(btMarcarTodos);
    botoesTitulos->addWidget(btDesmarcarTodos);
    botoesTitulos->addStretch(1);
    botoesTitulos->addWidget(lblStatusTitulos);
    titulos->addWidget(dbgTitulos, 1);
    titulos->addLayout(botoesTitulos);
    Pages->addTab(tsTitulos, U("Seleção de Títulos"));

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
    FK_Banco->SetDataSource(m_dsFiltro);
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
    dbgCheques->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (field && !field->IsNull() && column.FieldName == QLatin1String("valor"))
            text = chequeterceirotelas::Formata(field->AsBCD());
    };
    dbgCheques->SetDataSource(m_dsCheques);
    cheques->addLayout(entrada);
    cheques->addLayout(botoesCheques);
    cheques->addWidget(dbgCheques, 1);
    Pages->addTab(tsCheques, U("Lançamento de Cheques"));

    // Processo
    tsProcesso = new QWidget;
    auto* processo = new QVBoxLayout(tsProcesso);
    lblProcesso = new QLabel(tsProcesso);
    lblProcesso->setObjectName(QStringLiteral("lblProcesso"));
    processo->addWidget(lblProcesso);
    processo->addStretch(1);
    Pages->addTab(tsProcesso, QStringLiteral("Processo"));

    connect(btMarcarTodos, &QPushButton::clicked, this, [this] { Protegido([this] { btMarcarTodosClick(); }); });
    connect(btDesmarcarTodos, &QPushButton::clicked, this,
            [this] { Protegido([this] { btDesmarcarTodosClick(); }); });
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
    dbgTitulos->OnAfterSelect = [this](TKxDbGrid*) { Protegido([this] { dbgTitulosAfterSelect(); }); };
    dbgTitulos->OnDblClick = [this](TKxDbGrid*) { Protegido([this] { dbgTitulosDblClick(); }); };
}

TFrmCRecChequeTerceiro::~TFrmCRecChequeTerceiro()
{
    dbgTitulos->SetDataSource(nullptr);
    dbgCheques->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
}

qint64 TFrmCRecChequeTerceiro::Cliente() const
{
    TKxField* f = m_filtro->FieldByName(QStringLiteral("Fk_CliFor"));
    return f->IsNull() ? 0 : f->AsLargeInt();
}

void TFrmCRecChequeTerceiro::SetCliente(qint64 cliente)
{
    m_filtro->Edit();
    m_filtro->FieldByName(QStringLiteral("Fk_CliFor"))->SetAsLargeInt(cliente);
    m_filtro->Post();
}

void TFrmCRecChequeTerceiro::SetBanco(const QString& banco)
{
    m_filtro->Edit();
    m_filtro->FieldByName(QStringLiteral("Fk_Banco"))->SetAsString(banco);
    m_filtro->Post();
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
    const QDate inicio = frmcrecchequeterceiro::PrimeiroDia(hoje);
    const QDate fim = inicio.addMonths(1).addDays(-1);
    dtVencimentoIni->setDate(inicio);
    dtVencimentoFim->setDate(fim);
    dtPrevisaoIni->setDate(inicio);
    dtPrevisaoFim->setDate(fim);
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

TKxDecimal TFrmCRecChequeTerceiro::TotalTitulos() const
{
    return chequeterceirotelas::SomaMarcados(dbgTitulos, m_titulos.get(), QStringLiteral("SALDORECEBER"));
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

void TFrmCRecChequeTerceiro::PaginaExibida(QWidget* sheet)
{
    if (!m_ativo)
        return;
    chequeterceirotelas::Protegido([&] {
        if (sheet == tsTitulos && PaginaAnterior() == tsFiltros)
            tsTitulosShow();
        else if (sheet == tsCheques && PaginaAnterior() != tsProcesso)
            tsChequesShow();
        else if (sheet == tsProcesso)
            tsProcessoShow();
    });
}

void TFrmCRecChequeTerceiro::tsTitulosShow()
{
    const bool vencimento = rbVencimento->isChecked();
    dbgTitulos->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
    const TSqlComando sql = TCRecDAO::SqlTitulosParaBaixa(
        RunTimeSession()->GetERPInfo()->IdEmpresa, vencimento ? QStringLiteral("V") : QStringLiteral("P"), QString(),
        QString(), Cliente(), TKxDecimal(), TKxDecimal(), vencimento ? dtVencimentoIni->date() : dtPrevisaoIni->date(),
        vencimento ? dtVencimentoFim->date() : dtPrevisaoFim->date());
    m_titulos = sql.CriaQuery();
    m_titulos->Open();
    m_dsTitulos->SetDataSet(m_titulos.get());
    dbgTitulos->SetDataSource(m_dsTitulos);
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

void TFrmCRecChequeTerceiro::btMarcarTodosClick()
{
    dbgTitulos->SelectAllRows(true);
    AtualizaStatus();
}

void TFrmCRecChequeTerceiro::btDesmarcarTodosClick()
{
    dbgTitulos->SelectAllRows(false);
    AtualizaStatus();
}

void TFrmCRecChequeTerceiro::dbgTitulosAfterSelect()
{
    AtualizaStatus();
}

void TFrmCRecChequeTerceiro::AtualizaStatus()
{
    const int listados = m_titulos && m_titulos->Active() ? m_titulos->RecordCount() : 0;
    const TKxDecimal titulos = m_simples ? TKxDecimal() : TotalTitulos();
    if (!m_simples)
        lblStatusTitulos->setText(QStringLiteral(" %1 listado(s)   %2 selecionado(s)   Receber: %3")
                                      .arg(listados)
                                      .arg(dbgTitulos->SelectedCount())
                                      .arg(chequeterceirotelas::Formata(titulos)));
    const TKxDecimal cheques = TotalCheques();
    lblStatusCheques->setText(QStringLiteral(" %1 listado(s)   Cheques: %2")
                                  .arg(m_entradas.size())
                                  .arg(chequeterceirotelas::Formata(cheques)));
    const TKxDecimal excedente = cheques - titulos;
    edtExcedente->setText(chequeterceirotelas::Formata(excedente.Sign() > 0 ? excedente : TKxDecimal()));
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
    TKxField* banco = m_filtro->FieldByName(QStringLiteral("Fk_Banco"));
    btAdicionar->setEnabled(!edtNumero->text().trimmed().isEmpty() && !edtValor->text().trimmed().isEmpty() &&
                            !banco->IsNull() && !banco->AsString().trimmed().isEmpty());
    btRemover->setEnabled(!m_entradas.isEmpty());
}

void TFrmCRecChequeTerceiro::btAdicionarClick()
{
    TChequeRecebido c;
    c.Numero = edtNumero->text().trimmed();
    c.Valor = chequeterceirotelas::LeValor(edtValor->text());
    c.Banco = m_filtro->FieldByName(QStringLiteral("Fk_Banco"))->AsString().trimmed();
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
    using chequeterceirotelas::U;
    DesabilitaBotoes({bwAvancar, bwVoltar, bwCancelar});
    lblProcesso->clear();
    try {
        if (m_simples) {
            TChequeTerceiroHandle::Registra(Cliente(), m_entradas);
        } else {
            const QList<qint64> titulos =
                chequeterceirotelas::Marcados(dbgTitulos, m_titulos.get(), QStringLiteral("PK_CREC"));
            bool liquidar = false;
            if (TotalCheques() < TotalTitulos())
                liquidar = Pergunta(U("O Valor Total dos Cheques é inferior ao \rValor Total de Títulos a serem "
                                      "baixados.\rDeseja Liquidar esses Títulos ?")) == IDYES;
            TChequeTerceiroHandle::RecebeTitulos(Cliente(), titulos, m_entradas, liquidar);
        }
    } catch (...) {
        // Nothing was written: the user may go back and correct.
        HabilitaBotoes({bwVoltar, bwCancelar});
        throw;
    }
    lblProcesso->setText(U("Processo Concluído"));
}
