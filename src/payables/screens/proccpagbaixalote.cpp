#include "proccpagbaixalote.h"

#include "mancpagdocbaixa.h"
#include "procbordero.h"
#include "procemissaocheque.h"

#include "checkalcada.h"
#include "checkautorizacao.h"
#include "dm.h"
#include "fincampos.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdateutils.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "msgstack.h"
#include "runtimesession.h"
#include "screenregistry.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace proccpagbaixalote {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

TKxFieldDef Campo(const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    return d;
}

const QString kAtividade = QStringLiteral("actFinBaixaPag");

} // namespace proccpagbaixalote

TProcCPagBaixaLote::TProcCPagBaixaLote(QWidget* parent) : TprocPagar(parent)
{
    using namespace proccpagbaixalote;
    setObjectName(QStringLiteral("ProcCPagBaixaLote"));
    SetCaption(U("Baixa de Títulos a Pagar em Lote"));
    pgcProcess->setTabText(1, U("Informações da Baixa"));
    if (auto* grupo = qobject_cast<QGroupBox*>(FK_CONTACORRENTEBAIXA->parentWidget()))
        grupo->setTitle(U("Conta corrente do documento"));

    qGeralAux = new TKxDataSet(this);
    qGeralAux->setObjectName(QStringLiteral("qGeralAux"));
    qGeralAux->FieldDefs() = {Campo("DTPAGAMENTO", ftDate),    Campo("NUMDOCTOPAG", ftString, 30),
                              Campo("DTEMISSAODOCTO", ftDate), Campo("FK_TIPODOC", ftInteger),
                              Campo("FK_CONTACORRENTE", ftInteger), Campo("VALORLOTE", ftFloat)};
    auto* dsLote = new TKxDataSource(this);
    dsLote->SetDataSet(qGeralAux);

    auto* pagina = qobject_cast<QVBoxLayout*>(tbsSelRegistros->layout());
    auto* meio = new QHBoxLayout;
    grpLote = new QGroupBox(U(" Informações do Lote"), tbsSelRegistros);
    grpLote->setObjectName(QStringLiteral("grpLote"));
    auto* g = new QGridLayout(grpLote);
    const auto ligado = [this, dsLote](const char* nome, const char* campo) {
        auto* e = new TKxDBEdit(grpLote);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetDataSource(dsLote);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };
    NUMDOCTOPAG = ligado("NUMDOCTOPAG", "NUMDOCTOPAG");
    NUMDOCTOPAG->setMaxLength(30);
    DTEMISSAODOCTO = ligado("DTEMISSAODOCTO", "DTEMISSAODOCTO");
    DTEMISSAODOCTO->SetMascara(QStringLiteral("!99/99/9999;1; "));
    FK_TipoDocAux = new QComboBox(grpLote);
    FK_TipoDocAux->setObjectName(QStringLiteral("FK_TipoDocAux"));
    DtPagamentoAux = ligado("DtPagamentoAux", "DTPAGAMENTO");
    DtPagamentoAux->SetMascara(QStringLiteral("!99/99/9999;1; "));
    for (TKxEdit* data : {DtPagamentoAux, DTEMISSAODOCTO})
        data->setMinimumWidth(data->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    dtpDataPagamento = new QDateEdit(grpLote);
    dtpDataPagamento->setObjectName(QStringLiteral("dtpDataPagamento"));
    dtpDataPagamento->setCalendarPopup(true);
    dtpDataPagamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    FK_ContaCorrenteBaixaLote = new TKxLocateCode(grpLote);
    FK_ContaCorrenteBaixaLote->setObjectName(QStringLiteral("FK_ContaCorrenteBaixaLote"));
    FK_ContaCorrenteBaixaLote->LocateTable = QStringLiteral("ViewAllContaCorrente");
    FK_ContaCorrenteBaixaLote->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
    FK_ContaCorrenteBaixaLote->SetLocateSearchFields(QStringLiteral("Conta"));
    FK_ContaCorrenteBaixaLote->SetLocateDisplayField(QStringLiteral("Conta"));
    FK_ContaCorrenteBaixaLote->LocateListFields = QStringLiteral("PK_Bancos,Pk_ContaCorrente");
    FK_ContaCorrenteBaixaLote->SetLocateWhere(QStringLiteral("FK_Empresas = ") +
                                              QString::number(RunTimeSession()->GetERPInfo()->IdEmpresa));
    FK_ContaCorrenteBaixaLote->SetDataSource(dsLote);
    FK_ContaCorrenteBaixaLote->SetDataField(QStringLiteral("FK_CONTACORRENTE"));
    ValorLote = ligado("ValorLote", "VALORLOTE");
    g->addWidget(new QLabel(U("Número Documento"), grpLote), 0, 0);
    g->addWidget(NUMDOCTOPAG, 0, 1);
    g->addWidget(new QLabel(U("Data Emissão Docto"), grpLote), 0, 2);
    g->addWidget(DTEMISSAODOCTO, 0, 3);
    g->addWidget(new QLabel(U("Forma de Pagamento"), grpLote), 1, 0);
    g->addWidget(FK_TipoDocAux, 1, 1);
    g->addWidget(new QLabel(U("Data Pagamento"), grpLote), 1, 2);
    auto* hData = new QHBoxLayout;
    hData->addWidget(DtPagamentoAux);
    hData->addWidget(dtpDataPagamento);
    g->addLayout(hData, 1, 3);
    g->addWidget(new QLabel(U("Conta Corrente"), grpLote), 2, 0);
    g->addWidget(FK_ContaCorrenteBaixaLote, 2, 1);
    g->addWidget(new QLabel(U("Valor do Lote"), grpLote), 2, 2);
    g->addWidget(ValorLote, 2, 3);
    meio->addWidget(grpLote, 1);

    auto* grpOpcoes = new QGroupBox(U(" Opções "), tbsSelRegistros);
    auto* vOpcoes = new QVBoxLayout(grpOpcoes);
    const auto botao = [grpOpcoes, vOpcoes](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, grpOpcoes);
        b->setObjectName(QString::fromLatin1(nome));
        vOpcoes->addWidget(b);
        return b;
    };
    btReverAutorizacao = botao("btReverAutorizacao", U("&Rever Autorização  "));
    btnBaixar = botao("btnBaixar", U("&Baixar Lote        "));
    btnBaixaIndividual = botao("btnBaixaIndividual", U("B&aixa Individual   "));
    btnImprimirCheque = botao("btnImprimirCheque", U("&Imprimir Cheques"));
    btnImprimirBordero = botao("btnImprimirBordero", U("&Imprimir Borderôs"));
    meio->addWidget(grpOpcoes);
    pagina->insertLayout(1, meio);

    pnlLegenda = new QWidget(tbsSelRegistros);
    auto* hLegenda = new QHBoxLayout(pnlLegenda);
    hLegenda->setContentsMargins(0, 0, 0, 0);
    for (const auto& [texto, cor] : {std::pair{"Liberados ou dentro da Alçada", "green"},
                                     std::pair{"Fora da Alçada", "red"}, std::pair{"Aguardando Autorização", "blue"}}) {
        auto* l = new QLabel(U(texto), pnlLegenda);
        l->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(cor)));
        hLegenda->addWidget(l);
    }
    hLegenda->addStretch(1);
    pagina->addWidget(pnlLegenda);
    auto* status = new QHBoxLayout;
    StatusPainel1 = new QLabel(tbsSelRegistros);
    StatusPainel2 = new QLabel(tbsSelRegistros);
    StatusPainel3 = new QLabel(tbsSelRegistros);
    for (QLabel* painel : {StatusPainel1, StatusPainel2, StatusPainel3}) {
        painel->setFrameShape(QFrame::StyledPanel);
        painel->setStyleSheet(QStringLiteral("color: red"));
        status->addWidget(painel, 1);
    }
    pagina->addLayout(status);
    resize(820, 640);

    dbg->OnAfterSelect = [this](TKxDbGrid*) { dbgAfterSelect(); };
    dbg->OnDblClick = [this](TKxDbGrid*) {
        KxProtege([&] {
            dbgDblClick();
        });
    };
    dbg->OnRowTextColor = [this](int linha) -> QColor {
        TKxClientDataSet* ds = dbg->DataSet();
        if (!m_alcadaEmUso || !ds)
            return {};
        TKxField* f = ds->FieldByName(QStringLiteral("PK_CPAG"));
        return CorDoTitulo(ds->ValueAt(linha, f->Index()).toLongLong());
    };
    dbg->OnBeforeMask = [](TKxField* field, QColor&, QString& texto, bool, const TKxDbGridColumn& coluna) {
        Q_UNUSED(field);
        if (coluna.FieldName == QLatin1String("VALORPARCELA") || coluna.FieldName == QLatin1String("VALORPAGO") ||
            coluna.FieldName == QLatin1String("SALDOPAGAR")) {
            bool ok = false;
            const double valor = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok)
                texto = FormatMoney(valor);
        }
    };
    const auto protege = [this](QPushButton* b, void (TProcCPagBaixaLote::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] {
            KxProtege([&] {
                (this->*acao)();
            });
        });
    };
    protege(btReverAutorizacao, &TProcCPagBaixaLote::RevisaAlcadas);
    protege(btnBaixar, &TProcCPagBaixaLote::BaixarLote);
    protege(btnBaixaIndividual, &TProcCPagBaixaLote::btnBaixaIndividualClick);
    protege(btnImprimirCheque, &TProcCPagBaixaLote::ImprimeChequesLote);
    protege(btnImprimirBordero, &TProcCPagBaixaLote::ImprimeBorderosLote);
    connect(btMarcarTodos, &QPushButton::clicked, this, [this] { AtualizaBotoes(); });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this] {
        m_valorSelecionado = TKxDecimal();
        AtualizaBotoes();
        LimpaLote();
    });
    connect(FK_TipoDocAux, &QComboBox::activated, this, [this] {
        GravaLote("FK_TIPODOC", FK_TipoDocAux->currentData());
        AjustaDocumentoLote();
    });
    connect(dtpDataPagamento, &QDateEdit::dateChanged, this, [this](const QDate& data) {
        GravaLote("DTPAGAMENTO", data);
    });
    FK_ContaCorrenteBaixaLote->OnExit = [this](QWidget*) { m_contaImpressao = Lote().ContaCorrente; };
}

TProcCPagBaixaLote::~TProcCPagBaixaLote() = default;

void TProcCPagBaixaLote::FormCreate()
{
    TprocPagar::FormCreate();
    FK_CliFor->SetLocateWhere(QStringLiteral("( (Fornecedor = '1') or (PreCliente = '1') )"));
    FK_TipoDocAux->clear();
    FK_TipoDocAux->addItem(QString(), 0);
    const auto formas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("SELECT PK_TIPODOC, DESCRICAO, TIPO, ATIVO, FORMAPAGTO\n"
                                                     "  FROM FINTIPODOC\n WHERE ATIVO = 1\n"
                                                     "   AND TIPO IN('A','P')\n   AND FORMAPAGTO = 1\n"
                                                     "   AND PK_TIPODOC NOT IN (130)"));
    for (const kxsql::TRow& f : formas)
        FK_TipoDocAux->addItem(kxsql::Text(f[1]).trimmed(), kxsql::Key(f[0]));
    qGeralAux->Close();
    qGeralAux->CreateDataSet();
    ResetaLote();
    m_foraAlcada.clear();
    m_comSolicitacao.clear();
    m_valorSelecionado = TKxDecimal();
    m_chequesPendentes = false;
    m_borderosPendentes = false;
    AtualizaBotoesImpressao();
    m_alcadaEmUso = CheckAlcada()->TipoEmUso(1);
    btReverAutorizacao->setEnabled(m_alcadaEmUso);
    pnlLegenda->setVisible(m_alcadaEmUso);
    btContinuar->setEnabled(true);
}

void TProcCPagBaixaLote::ResetaLote()
{
    if (qGeralAux->State() != dsBrowse)
        qGeralAux->Cancel();
    qGeralAux->Append();
    const QDate hoje = fincampos::AgoraServidor(TKxConnection::GetDefault()).date();
    GravaLote("DTPAGAMENTO", hoje);
    dtpDataPagamento->blockSignals(true);
    dtpDataPagamento->setDate(hoje);
    dtpDataPagamento->blockSignals(false);
    FK_TipoDocAux->setCurrentIndex(0);
}

void TProcCPagBaixaLote::GravaLote(const char* campo, const QVariant& valor)
{
    if (!qGeralAux->Active())
        return;
    if (qGeralAux->State() == dsBrowse)
        qGeralAux->Edit();
    TKxField* f = qGeralAux->FieldByName(QString::fromLatin1(campo));
    if (valor.isNull())
        f->Clear();
    else
        f->SetValue(valor);
}

TLoteBaixaCPag TProcCPagBaixaLote::Lote() const
{
    TLoteBaixaCPag lote;
    if (!qGeralAux->Active())
        return lote;
    const auto campo = [this](const char* nome) { return qGeralAux->FieldByName(QString::fromLatin1(nome)); };
    lote.DtPagamento = campo("DTPAGAMENTO")->IsNull() ? QDate() : campo("DTPAGAMENTO")->AsDate();
    lote.NumDoctoPag = campo("NUMDOCTOPAG")->AsString().trimmed().toUpper();
    lote.DtEmissaoDocto = campo("DTEMISSAODOCTO")->IsNull() ? QDate() : campo("DTEMISSAODOCTO")->AsDate();
    lote.TipoDoc = campo("FK_TIPODOC")->IsNull() ? 0 : campo("FK_TIPODOC")->AsInteger();
    lote.ContaCorrente = campo("FK_CONTACORRENTE")->IsNull() ? 0 : campo("FK_CONTACORRENTE")->AsLargeInt();
    lote.ValorLote = TKxDecimal::FromDouble(campo("VALORLOTE")->IsNull() ? 0 : campo("VALORLOTE")->AsFloat(), 4);
    return lote;
}

void TProcCPagBaixaLote::tbsSelRegistrosShow()
{
    dbg->SelectAllRows(false);
    m_valorSelecionado = TKxDecimal();
    TprocPagar::tbsSelRegistrosShow();
    dbg->Columns().clear();
    ColunaSomenteLeitura("NUMDOCTO", "Número Docto.", 90);
    ColunaSomenteLeitura("VALORPARCELA", "Valor Título", 80);
    ColunaSomenteLeitura("VALORPAGO", "Valor Pago", 80);
    ColunaSomenteLeitura("SALDOPAGAR", "Saldo à Pagar", 80);
    ColunaSomenteLeitura("FK_CLIFOR", "Cód.Forn.", 60, false);
    ColunaSomenteLeitura("NOME", "Nome Fornecedor", 160);
    ColunaSomenteLeitura("DTPREVISAOPAG", "Previsão Pagto.", 80);
    ColunaSomenteLeitura("DTVENCIMENTO", "Vencimento", 80);
    ColunaSomenteLeitura("DESCRICAO", "Situação", 90);
    ColunaSomenteLeitura("DTEMISSAO", "Dt. Emissão", 80);
    ColunaSomenteLeitura("DESCRICAO", "Conta Corrente", 90);
    ColunaSomenteLeitura("PK_CPAG", "ID", 60);
    ColunaSomenteLeitura("FK_CONTACORRENTE", "Cód. Conta", 60);
    dbg->ColumnsChanged();
    SetCanContinue(false);
    RevisaAlcadas();
}

void TProcCPagBaixaLote::ProcessPage()
{
    TprocPagar::ProcessPage();
    if (pgcProcess->currentWidget() == tbsSelRegistros) {
        SetCanContinue(false);
        AtualizaBotoes();
    }
}

QColor TProcCPagBaixaLote::CorDoTitulo(qint64 chave) const
{
    if (!m_foraAlcada.contains(chave))
        return QColor(Qt::darkGreen);
    return m_comSolicitacao.contains(chave) ? QColor(Qt::blue) : QColor(Qt::red);
}

bool TProcCPagBaixaLote::VerificaAlcada()
{
    TKxClientDataSet* ds = dbg->DataSet();
    const qint64 chave = ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    // The exact value, cents included, is what the limit is checked against.
    const bool dentro = CheckAlcada()->VerificaOuSolicita(
        1, 20, chave, ds->FieldByName(QStringLiteral("VALORPARCELA"))->AsBCD(),
        ds->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed(), proccpagbaixalote::kAtividade, QString(),
        false);
    if (!dentro)
        m_foraAlcada.insert(chave);
    return dentro;
}

bool TProcCPagBaixaLote::VerificaSolicitacao()
{
    TKxClientDataSet* ds = dbg->DataSet();
    const qint64 chave = ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    if (m_comSolicitacao.contains(chave))
        return true;
    if (!CheckAutorizacao()->Solicitado(chave, 20, proccpagbaixalote::kAtividade, TKxDecimal()))
        return false;
    m_comSolicitacao.insert(chave);
    return true;
}

void TProcCPagBaixaLote::RevisaAlcadas()
{
    m_foraAlcada.clear();
    m_comSolicitacao.clear();
    TKxClientDataSet* ds = dbg->DataSet();
    if (!m_alcadaEmUso || !ds || !ds->Active() || ds->IsEmpty())
        return;
    const TKxBookmark atual = ds->GetBookmark();
    ds->DisableControls();
    try {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            VerificaAlcada();
            VerificaSolicitacao();
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    ds->GotoBookmark(atual);
    dbg->viewport()->update();
}

void TProcCPagBaixaLote::AtualizaBotoes()
{
    const int selecionados = dbg->SelectedCount();
    btnBaixar->setEnabled(selecionados >= 2);
    btnBaixaIndividual->setEnabled(selecionados == 1);
    grpLote->setEnabled(selecionados != 1);
    TKxClientDataSet* ds = dbg->DataSet();
    StatusPainel1->setText(QStringLiteral(" %1 listado(s)").arg(ds && ds->Active() ? ds->RecordCount() : 0));
    StatusPainel2->setText(QStringLiteral(" %1 selecionado(s)").arg(selecionados));
    StatusPainel3->setText(QStringLiteral("Pagar: ") + FormatMoney(m_valorSelecionado.ToDouble()));
}

void TProcCPagBaixaLote::AtualizaBotoesImpressao()
{
    btnImprimirCheque->setEnabled(m_chequesPendentes);
    btnImprimirBordero->setEnabled(m_borderosPendentes);
}

void TProcCPagBaixaLote::dbgAfterSelect()
{
    TKxClientDataSet* ds = dbg->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const bool selecionado = dbg->GetRowSelected();
    const TKxDecimal saldo = ds->FieldByName(QStringLiteral("SALDOPAGAR"))->AsBCD();
    m_valorSelecionado = selecionado ? m_valorSelecionado + saldo : m_valorSelecionado - saldo;
    AtualizaBotoes();
    if (qGeralAux->Active())
        GravaLote("VALORLOTE", m_valorSelecionado.ToDouble());
    const qint64 chave = ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    if (m_alcadaEmUso && selecionado && m_foraAlcada.contains(chave)) {
        dbg->SetRowSelected(false);
        throw EKxError(proccpagbaixalote::U("-O Título está fora da Alçada do Colaborador!"));
    }
}

void TProcCPagBaixaLote::AjustaDocumentoLote()
{
    const TLoteBaixaCPag lote = Lote();
    if (lote.TipoDoc == 40) {
        GravaLote("NUMDOCTOPAG", QStringLiteral("."));
        GravaLote("DTEMISSAODOCTO", lote.DtPagamento.isValid() ? QVariant(lote.DtPagamento) : QVariant());
        NUMDOCTOPAG->setEnabled(false);
        DTEMISSAODOCTO->setEnabled(false);
        ValorLote->setFocus();
        return;
    }
    const bool pede = !TCPagBaixaLoteHandle::SemDocumento(lote.TipoDoc);
    NUMDOCTOPAG->setEnabled(pede);
    DTEMISSAODOCTO->setEnabled(pede);
    if (!lote.NumDoctoPag.isEmpty())
        GravaLote("NUMDOCTOPAG", QString());
    if (pede) {
        GravaLote("DTEMISSAODOCTO", QVariant());
        DTEMISSAODOCTO->setFocus();
    } else {
        ValorLote->setFocus();
    }
}

bool TProcCPagBaixaLote::ValidaLote()
{
    const TFalhaLote falha = TCPagBaixaLoteHandle::ValidaLote(dbg->SelectedCount(), Lote(), m_valorSelecionado);
    if (falha.Ok())
        return true;
    Mensagem(falha.Mensagem);
    QWidget* foco = nullptr;
    switch (falha.Campo) {
    case TCampoLote::Grade: foco = dbg; break;
    case TCampoLote::DtPagamento: foco = DtPagamentoAux; break;
    case TCampoLote::TipoDoc: foco = FK_TipoDocAux; break;
    case TCampoLote::NumDocto: foco = NUMDOCTOPAG; break;
    case TCampoLote::DtEmissao: foco = DTEMISSAODOCTO; break;
    case TCampoLote::ValorLote: foco = ValorLote; break;
    case TCampoLote::ContaCorrente: foco = FK_ContaCorrenteBaixaLote; break;
    case TCampoLote::Nenhum: break;
    }
    if (foco)
        foco->setFocus();
    return false;
}

void TProcCPagBaixaLote::BaixarLote()
{
    using proccpagbaixalote::U;
    if (!ValidaLote())
        return;
    if (Pergunta(U("Confirma a baixa dos títulos selecionados?")) != IDYES)
        return;
    TKxClientDataSet* ds = dbg->DataSet();
    const TLoteBaixaCPag lote = Lote();
    btnBaixar->setEnabled(false);
    const auto termina = [this, ds] {
        if (ds->Active())
            ds->First();
        AtualizaBotoes();
        AtualizaBotoesImpressao();
        dbg->setFocus();
    };
    try {
        RevisaAlcadas();
        QVector<TTituloLoteCPag> titulos;
        const QVector<TKxBookmark> marcados = dbg->SelectedBookmarks();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (!marcados.contains(ds->GetBookmark()))
                continue;
            const qint64 chave = ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
            if (m_foraAlcada.contains(chave))
                throw EKxError(U("-Existem títulos selecionados para baixa, que estão fora de sua Alçada!"));
            titulos << TTituloLoteCPag{chave, ds->FieldByName(QStringLiteral("SALDOPAGAR"))->AsBCD()};
        }
        TCPagBaixaLoteHandle baixa;
        baixa.Baixa(lote, titulos);
        m_chequesPendentes = m_chequesPendentes || baixa.ChequesPendentes;
        m_borderosPendentes = m_borderosPendentes || baixa.BorderosPendentes;
        m_contaImpressao = lote.ContaCorrente;
    } catch (...) {
        termina();
        throw;
    }
    m_valorSelecionado = TKxDecimal();
    dbg->SelectAllRows(false);
    CarregaTitulos();
    RevisaAlcadas();
    LimpaLote();
    termina();
}

void TProcCPagBaixaLote::LimpaLote()
{
    if (!qGeralAux->Active() || qGeralAux->State() == dsBrowse)
        return;
    GravaLote("FK_TIPODOC", 0);
    GravaLote("NUMDOCTOPAG", QString());
    GravaLote("DTEMISSAODOCTO", QVariant());
    GravaLote("FK_CONTACORRENTE", 0);
    GravaLote("VALORLOTE", 0.0);
    FK_TipoDocAux->setCurrentIndex(0);
}

void TProcCPagBaixaLote::btnBaixaIndividualClick()
{
    using proccpagbaixalote::U;
    TKxClientDataSet* ds = dbg->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty() || !dbg->GetRowSelected())
        throw EKxError(U("-Selecione o título a ser baixado!"));
    const qint64 chave = ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    const int conta = TmanCPagDocBaixa::AbreBaixaCPag(chave);
    if (conta <= 0)
        return;
    m_contaImpressao = conta;
    const auto titulo = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("SELECT FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = :K"),
                                      {{QStringLiteral("K"), chave}});
    if (titulo.isEmpty())
        throw EKxError(U("-Título de ID %1 não localizado para efetuar a baixa!").arg(chave));
    const int situacao = titulo[0][0].toInt();
    if (situacao == 20)
        m_chequesPendentes = true;
    if (situacao == 22)
        m_borderosPendentes = true;
    dbg->SetRowSelected(false);
    AtualizaBotoesImpressao();
    m_valorSelecionado = TKxDecimal();
    dbg->SelectAllRows(false);
    CarregaTitulos();
    RevisaAlcadas();
    LimpaLote();
    AtualizaBotoes();
    dbg->setFocus();
}

void TProcCPagBaixaLote::ImprimeChequesLote()
{
    const QDate pagamento = Lote().DtPagamento;
    {
        TprocEmissaoCheque tela;
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.CreateForm();
        tela.Prepara(pagamento, m_contaImpressao);
        tela.SetContaEmissao(m_contaImpressao);
        if (AntesDeAbrir)
            AntesDeAbrir(&tela);
        KxExecModal(&tela);
    }
    ResetaLote();
}

void TProcCPagBaixaLote::ImprimeBorderosLote()
{
    const TLoteBaixaCPag lote = Lote();
    {
        TprocBordero tela;
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.CreateForm();
        tela.SetData(tela.DtInicial, lote.DtPagamento);
        tela.SetData(tela.DtFinal, lote.DtPagamento);
        tela.NumBorderoImp->setText(lote.NumDoctoPag);
        tela.SetContaCorrente(m_contaImpressao);
        tela.btContinuar->click();
        tela.MarcaTodos(true);
        tela.SetData(tela.DtEmissao, lote.DtEmissaoDocto);
        if (AntesDeAbrir)
            AntesDeAbrir(&tela);
        KxExecModal(&tela);
    }
    ResetaLote();
}

void TProcCPagBaixaLote::dbgDblClick()
{
    TKxClientDataSet* ds = dbg->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty() || !TScreenRegistry::IsRegistered(QStringLiteral("TmanCPag")))
        return;
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actFinPagTitulos")) : nullptr;
    if (!acao)
        return;
    DM()->MsgStack()->Push(nullptr, QStringLiteral("manCPag"),
                           {QStringLiteral("ConsultaCPagar"), ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt()});
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setToolTip(QString());
        throw;
    }
    acao->setToolTip(QString());
}
