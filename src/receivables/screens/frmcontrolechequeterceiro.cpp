#include "frmcontrolechequeterceiro.h"

#include "chequeterceirodao.h"
#include "chequeterceirohandle.h"
#include "chequeterceirotelas.h"
#include "frmchequeterceirodeposito.h"
#include "frmcontrolechequeterceiromodificastatus.h"

#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmcontrolechequeterceiro {

using chequeterceirotelas::U;

struct TPeriodo {
    const char* rotulo;
    const char* coluna;
};

const TPeriodo kPeriodos[] = {{"Vencimento", "dataemissao"},         {"Recebimento", "datarecebimento"},
                              {"Repasse", "datarepasse"},            {"Depósito", "datadeposito"},
                              {"Compensação", "datacompensacao"},    {"Devolução", "datadevolucao"},
                              {"Devolução ao Cliente", "datadevolucaocliente"}};

}  // namespace frmcontrolechequeterceiro

TFrmControleChequeTerceiro::TFrmControleChequeTerceiro(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace frmcontrolechequeterceiro;
    using chequeterceirotelas::NovaData;
    using chequeterceirotelas::Protegido;
    setObjectName(QStringLiteral("FrmControleChequeTerceiro"));
    setWindowTitle(QStringLiteral("Controle Cheque Terceiro"));
    resize(900, 560);

    m_filtro = chequeterceirotelas::NovoFiltro(this, {chequeterceirotelas::Campo("Fk_CliFor", ftInteger),
                                                      chequeterceirotelas::Campo("Fk_CONTACORRENTE", ftInteger)});
    m_dsFiltro = new TKxDataSource(this);
    m_dsFiltro->SetDataSet(m_filtro);

    tsFiltros = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    Label2->setText(U("Informe os critérios para a seleção dos cheques de terceiros."));
    auto* filtros = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* grade = new QGridLayout;
    cbPeriodo = new QComboBox(tsBegin);
    cbPeriodo->setObjectName(QStringLiteral("cbPeriodo"));
    for (const TPeriodo& p : kPeriodos)
        cbPeriodo->addItem(U(p.rotulo), QString::fromLatin1(p.coluna));
    dtInicio = NovaData(tsBegin, QStringLiteral("dtInicio"));
    dtFim = NovaData(tsBegin, QStringLiteral("dtFim"));
    grade->addWidget(new QLabel(U("Filtrar Cheque de Terceiro por Período"), tsBegin), 0, 0);
    grade->addWidget(cbPeriodo, 1, 0);
    grade->addWidget(new QLabel(U("Informe o Período"), tsBegin), 0, 1, 1, 2);
    grade->addWidget(dtInicio, 1, 1);
    grade->addWidget(dtFim, 1, 2);
    chkStatus = new QCheckBox(QStringLiteral("Filtrar Status"), tsBegin);
    chkStatus->setObjectName(QStringLiteral("chkStatus"));
    cbStatus = new QComboBox(tsBegin);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->setEnabled(false);
    grade->addWidget(chkStatus, 2, 0);
    grade->addWidget(cbStatus, 3, 0);
    auto* partes = new QGroupBox(tsBegin);
    auto* linhaPartes = new QHBoxLayout(partes);
    rbCliente = new QRadioButton(QStringLiteral("Cliente"), partes);
    rbFornecedor = new QRadioButton(QStringLiteral("Fornecedor / Despesa"), partes);
    rbCliente->setChecked(true);
    linhaPartes->addWidget(rbCliente);
    linhaPartes->addWidget(rbFornecedor);
    grade->addWidget(partes, 2, 1, 2, 2);
    FK_CliFor = new TKxLocateCode(tsBegin);
    FK_CliFor->setObjectName(QStringLiteral("FK_CliFor"));
    FK_CliFor->SetCaption(QStringLiteral("Informe o Cliente"));
    FK_CliFor->LocateTable = QStringLiteral("AllCliFor");
    FK_CliFor->SetLocateKeyField(QStringLiteral("PK_CliFor"));
    FK_CliFor->SetLocateSearchFields(QStringLiteral("Nome;NomeResumido;CPF"));
    FK_CliFor->SetLocateDisplayField(QStringLiteral("Nome"));
    FK_CliFor->SetLocateWhere(QStringLiteral("Cliente = '1'"));
    FK_CliFor->SetDataSource(m_dsFiltro);
    FK_CliFor->SetDataField(QStringLiteral("Fk_CliFor"));
    grade->addWidget(FK_CliFor, 4, 0, 1, 3);
    edtValor = new QLineEdit(tsBegin);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight);
    edtNumero = new QLineEdit(tsBegin);
    edtNumero->setObjectName(QStringLiteral("edtNumero"));
    edtReferencia = new QLineEdit(tsBegin);
    edtReferencia->setObjectName(QStringLiteral("edtReferencia"));
    grade->addWidget(new QLabel(QStringLiteral("Valor Cheque"), tsBegin), 5, 0);
    grade->addWidget(new QLabel(U("Número Cheque"), tsBegin), 5, 1);
    grade->addWidget(new QLabel(U("Referência"), tsBegin), 5, 2);
    grade->addWidget(edtValor, 6, 0);
    grade->addWidget(edtNumero, 6, 1);
    grade->addWidget(edtReferencia, 6, 2);
    FK_CONTACORRENTE = new TKxLocateCode(tsBegin);
    FK_CONTACORRENTE->setObjectName(QStringLiteral("FK_CONTACORRENTE"));
    FK_CONTACORRENTE->SetCaption(QStringLiteral("Conta Corrente"));
    FK_CONTACORRENTE->LocateTable = QStringLiteral("ViewAllContaCorrente");
    FK_CONTACORRENTE->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
    FK_CONTACORRENTE->SetLocateSearchFields(QStringLiteral("Conta"));
    FK_CONTACORRENTE->SetLocateDisplayField(QStringLiteral("Conta"));
    FK_CONTACORRENTE->SetDataSource(m_dsFiltro);
    FK_CONTACORRENTE->SetDataField(QStringLiteral("Fk_CONTACORRENTE"));
    grade->addWidget(FK_CONTACORRENTE, 7, 0, 1, 3);
    filtros->addLayout(grade);
    filtros->addStretch(1);

    tsCheques = new QWidget;
    auto* lista = new QVBoxLayout(tsCheques);
    dbgCheques = new TKxDbGrid(tsCheques);
    dbgCheques->setObjectName(QStringLiteral("dbgCheques"));
    dbgCheques->SetCheckField(true);
    using C = TKxDbGridColumn;
    dbgCheques->Columns() = {
        chequeterceirotelas::ColunaMarca(),
        C::SomenteLeitura(QStringLiteral("NUMERO"), U("Nº Cheque"), 80),
        C::SomenteLeitura(QStringLiteral("FK_BANCO"), U("Nº Banco"), 60),
        C::SomenteLeitura(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90),
        C::SomenteLeitura(QStringLiteral("FK_CHEQUETERCEIROSTATUS"), QStringLiteral("Status"), 110),
        C::SomenteLeitura(QStringLiteral("DATAEMISSAO"), QStringLiteral("Data Vencimento"), 90),
        C::SomenteLeitura(QStringLiteral("DATARECEBIMENTO"), QStringLiteral("Data Recebimento"), 90),
        C::SomenteLeitura(QStringLiteral("PK_CHEQUETERCEIRO"), QStringLiteral("Docto. Cliente"), 90),
        C::SomenteLeitura(QStringLiteral("DATAREPASSE"), QStringLiteral("Data Repasse"), 90),
        C::SomenteLeitura(QStringLiteral("PK_CHEQUETERCEIRO"), QStringLiteral("Docto. Repasse"), 90),
        C::SomenteLeitura(QStringLiteral("DATADEPOSITO"), U("Data Depósito"), 90),
        C::SomenteLeitura(QStringLiteral("DATACOMPENSACAO"), U("Data Compensação"), 90),
        C::SomenteLeitura(QStringLiteral("FK_CONTACORRENTE"), U("C.C. Depósito"), 90),
        C::SomenteLeitura(QStringLiteral("DATADEVOLUCAO"), U("Data Devolução"), 90),
        C::SomenteLeitura(QStringLiteral("DATADEVOLUCAOCLIENTE"), U("Data Devolução Cliente"), 110),
        C::SomenteLeitura(QStringLiteral("OBS"), U("Referência"), 150)};
    dbgCheques->ColumnsChanged();
    dbgCheques->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || field->IsNull())
            return;
        if (column.FieldName == QLatin1String("VALOR")) {
            text = chequeterceirotelas::Formata(field->AsBCD());
        } else if (column.FieldName == QLatin1String("FK_CHEQUETERCEIROSTATUS")) {
            for (const auto& s : m_status)
                if (s.first == field->AsInteger())
                    text = s.second;
        } else if (column.Title == QLatin1String("Docto. Cliente")) {
            text = m_documentos.value(field->AsLargeInt()).first;
        } else if (column.Title == QLatin1String("Docto. Repasse")) {
            text = m_documentos.value(field->AsLargeInt()).second;
        } else if (column.FieldName == QLatin1String("FK_CONTACORRENTE")) {
            text = m_contas.value(field->AsLargeInt(), text);
        }
    };
    m_dsCheques = new TKxDataSource(this);
    // The status change starts from a cheque whose state has somewhere to go.
    m_dsCheques->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (campo)
            return;
        const bool pode = m_cheques && m_cheques->Active() && !m_cheques->IsEmpty() &&
                          QList<int>{1, 2, 3, 5, 7}.contains(
                              m_cheques->FieldByName(QStringLiteral("FK_CHEQUETERCEIROSTATUS"))->AsInteger());
        btModificarStatus->setEnabled(pode);
    };
    auto* rodape = new QHBoxLayout;
    btModificarStatus = new QPushButton(QStringLiteral("Modificar Status"), tsCheques);
    btModificarStatus->setObjectName(QStringLiteral("btModificarStatus"));
    btnDeposito = new QPushButton(U("Gerar depósito"), tsCheques);
    btnDeposito->setObjectName(QStringLiteral("btnDeposito"));
    lblStatus = new QLabel(tsCheques);
    rodape->addWidget(btModificarStatus);
    rodape->addWidget(btnDeposito);
    rodape->addStretch(1);
    rodape->addWidget(lblStatus);
    lista->addWidget(dbgCheques, 1);
    lista->addLayout(rodape);
    Pages->addTab(tsCheques, U("Seleção de Cheques"));

    connect(chkStatus, &QCheckBox::toggled, this, [this] { chkStatusClick(); });
    connect(rbCliente, &QRadioButton::toggled, this, [this] { rgCliForClick(); });
    connect(btModificarStatus, &QPushButton::clicked, this,
            [this] { Protegido([this] { btModificarStatusClick(); }); });
    connect(btnDeposito, &QPushButton::clicked, this, [this] { Protegido([this] { btnDepositoClick(); }); });
}

TFrmControleChequeTerceiro::~TFrmControleChequeTerceiro()
{
    dbgCheques->SetDataSource(nullptr);
    m_dsCheques->SetDataSet(nullptr);
}

void TFrmControleChequeTerceiro::SetCliFor(qint64 cliFor)
{
    m_filtro->Edit();
    m_filtro->FieldByName(QStringLiteral("Fk_CliFor"))->SetAsLargeInt(cliFor);
    m_filtro->Post();
}

void TFrmControleChequeTerceiro::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_ativo)
        return;
    m_ativo = true;
    const QDate hoje = GetDefaultConnection()->DATE();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    dtInicio->setDate(inicio);
    dtFim->setDate(inicio.addMonths(1).addDays(-1));
    m_status = TChequeTerceiroHandle::Status();
    cbStatus->clear();
    for (const auto& s : m_status)
        cbStatus->addItem(s.second, s.first);
    if (cbStatus->count() > 0)
        cbStatus->setCurrentIndex(0);
    FK_CliFor->setFocus();
}

void TFrmControleChequeTerceiro::chkStatusClick()
{
    cbStatus->setEnabled(chkStatus->isChecked());
}

void TFrmControleChequeTerceiro::rgCliForClick()
{
    using chequeterceirotelas::U;
    if (rbCliente->isChecked()) {
        FK_CliFor->SetCaption(QStringLiteral("Informe o Cliente"));
        FK_CliFor->SetLocateWhere(QStringLiteral("Cliente = '1'"));
    } else {
        FK_CliFor->SetCaption(QStringLiteral("Informe o Fornecedor / Despesa"));
        FK_CliFor->SetLocateWhere(QStringLiteral("((Fornecedor = '1') or (ReceitaDespesa = 'D'))"));
    }
}

void TFrmControleChequeTerceiro::PaginaExibida(QWidget* sheet)
{
    if (m_ativo && sheet == tsCheques && PaginaAnterior() == tsFiltros)
        chequeterceirotelas::Protegido([this] { tsChequesShow(); });
}

void TFrmControleChequeTerceiro::tsChequesShow()
{
    dbgCheques->SetDataSource(nullptr);
    m_dsCheques->SetDataSet(nullptr);
    m_documentos.clear();
    m_total = TKxDecimal(0, 2);
    TKxField* cliFor = m_filtro->FieldByName(QStringLiteral("Fk_CliFor"));
    TKxField* conta = m_filtro->FieldByName(QStringLiteral("Fk_CONTACORRENTE"));
    TSqlComando sql = TChequeTerceiroDAO::SqlChequeTerceiro(
        false, chkStatus->isChecked() ? cbStatus->currentData().toInt() : 0, cbPeriodo->currentData().toString(),
        dtInicio->date(), dtFim->date(), rbCliente->isChecked() ? QStringLiteral("C") : QStringLiteral("F"),
        cliFor->IsNull() ? 0 : cliFor->AsLargeInt(), edtNumero->text(), edtReferencia->text(),
        chequeterceirotelas::LeValor(edtValor->text()), conta->IsNull() ? 0 : conta->AsLargeInt(),
        TChequeTerceiroHandle::SimplesCadastro());
    sql.Sql += QStringLiteral(" ORDER BY chq.dataemissao, chq.pk_chequeterceiro");
    m_cheques = sql.CriaQuery();
    m_cheques->Open();
    QList<qint64> chaves;
    QSet<qint64> contas;
    for (m_cheques->First(); !m_cheques->Eof(); m_cheques->Next()) {
        chaves << m_cheques->FieldByName(QStringLiteral("PK_CHEQUETERCEIRO"))->AsLargeInt();
        m_total += m_cheques->FieldByName(QStringLiteral("VALOR"))->AsBCD();
        if (TKxField* c = m_cheques->FieldByName(QStringLiteral("FK_CONTACORRENTE")); !c->IsNull())
            contas.insert(c->AsLargeInt());
    }
    m_cheques->First();
    if (!chaves.isEmpty()) {
        const TSqlComando docs = TChequeTerceiroDAO::SqlDocumentos(chaves);
        for (const kxsql::TRow& l : kxsql::Select(GetDefaultConnection(), docs.Sql, docs.Params))
            m_documentos.insert(kxsql::Key(l[0]), {kxsql::Text(l[1]).trimmed(), kxsql::Text(l[2]).trimmed()});
    }
    for (qint64 c : contas)
        if (!m_contas.contains(c))
            m_contas.insert(c, TSqlComando{QStringLiteral("SELECT CONTA FROM VIEWALLCONTACORRENTE WHERE "
                                                          "PK_CONTACORRENTE = :K"),
                                           {{QStringLiteral("K"), c}}}
                                   .PrimeiroValor()
                                   .toString()
                                   .trimmed());
    m_dsCheques->SetDataSet(m_cheques.get());
    dbgCheques->SetDataSource(m_dsCheques);
    if (m_dsCheques->OnDataChange)
        m_dsCheques->OnDataChange(m_dsCheques, nullptr);
    lblStatus->setText(QStringLiteral(" %1 listado(s)   Cheques: %2")
                           .arg(chaves.size())
                           .arg(chequeterceirotelas::Formata(m_total)));
}

void TFrmControleChequeTerceiro::btModificarStatusClick()
{
    using chequeterceirotelas::U;
    const QList<qint64> marcados =
        chequeterceirotelas::Marcados(dbgCheques, m_cheques.get(), QStringLiteral("PK_CHEQUETERCEIRO"));
    if (marcados.isEmpty()) {
        Mensagem(QStringLiteral("Selecione ao menos um Cheque"));
        return;
    }
    const QList<qint64> estados =
        chequeterceirotelas::Marcados(dbgCheques, m_cheques.get(), QStringLiteral("FK_CHEQUETERCEIROSTATUS"));
    for (qint64 e : estados)
        if (e != estados.first()) {
            Mensagem(U("Selecione Apenas Cheques com mesmo Status."));
            return;
        }
    TFrmControleChequeTerceiroModificaStatus tela(m_status, marcados, int(estados.first()), this);
    KxExecModal(&tela);
    if (tela.Alterado())
        tsChequesShow();
}

void TFrmControleChequeTerceiro::btnDepositoClick()
{
    QList<qint64> chaves;
    TKxDecimal soma(0, 2);
    const QList<qint64> marcados =
        chequeterceirotelas::Marcados(dbgCheques, m_cheques.get(), QStringLiteral("PK_CHEQUETERCEIRO"));
    const QList<qint64> estados =
        chequeterceirotelas::Marcados(dbgCheques, m_cheques.get(), QStringLiteral("FK_CHEQUETERCEIROSTATUS"));
    for (int i = 0; i < marcados.size(); ++i) {
        if (estados[i] != 1 && estados[i] != 5)
            continue;
        chaves << marcados[i];
        if (m_cheques->Locate(QStringLiteral("PK_CHEQUETERCEIRO"), marcados[i]))
            soma += m_cheques->FieldByName(QStringLiteral("VALOR"))->AsBCD();
    }
    if (soma.Sign() <= 0)
        return;
    TFrmChequeTerceiroDeposito tela(chaves, soma, this);
    KxExecModal(&tela);
    if (tela.Alterado())
        tsChequesShow();
}
