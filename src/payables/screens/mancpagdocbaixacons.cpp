#include "mancpagdocbaixacons.h"

#include "cpagdao.h"
#include "fincpag.h"
#include "fincpagdocbaixa.h"

#include "fincampos.h"
#include "finlib.h"
#include "chequebaixa.h"
#include "printcheque.h"
#include "manconsdoctoscheque.h"
#include "procbordero.h"

#include "checkacess.h"
#include "cooperador.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "erpinfo.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancpagdocbaixacons {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

TKxDecimal Decimal(TKxField* campo)
{
    return !campo || campo->IsNull() ? TKxDecimal(0, 4) : campo->AsBCD();
}

// The write-offs of a title that is not cancelled, cancelled ones left out,
// with the net paid and the cheque or borderô column of the list.
const char* const kSqlLista =
    "SELECT BAIXA.*, "
    "(COALESCE(BAIXA.VALORDOCTOPAG, 0) + COALESCE(BAIXA.VALORJUROSPAG, 0) + COALESCE(BAIXA.VALORMULTAPAG, 0) + "
    "COALESCE(BAIXA.VALOROUTROSACRES, 0) - COALESCE(BAIXA.VALORDESCONTO, 0) - COALESCE(BAIXA.VALORABATIMENTO, 0) - "
    "COALESCE(BAIXA.VALOROUTRASDEDUC, 0) - COALESCE(BAIXA.VALORADIANTAMENTO, 0)) AS LIQUIDOPAGO, "
    "CASE WHEN BAIXA.FK_SITUACAO IN (20, 22) THEN 'Pendente' "
    "WHEN BAIXA.FK_SITUACAO IN (9, 10) THEN (SELECT FIRST 1 CQ.NUMCHEQUE FROM FINCPAGCHEQUELINK CL "
    "JOIN FINCHEQUE CQ ON CQ.PK_CHEQUE = CL.FK_CPAGCHEQUE WHERE CL.FK_CPAGDOCBAIXA = BAIXA.PK_CPAGDOCBAIXA "
    "AND COALESCE(CQ.SITUACAOCHEQUE, 1) <> 3 ORDER BY CQ.PK_CHEQUE DESC) END AS EMITIRCHEQUE "
    "FROM FINCPAGDOCBAIXA BAIXA "
    "INNER JOIN FINCPAGDOCBAIXALINK BAIXALINK ON (BAIXALINK.FK_CPAGDOCBAIXA = BAIXA.PK_CPAGDOCBAIXA) "
    "INNER JOIN FINCPAG CPAG ON (CPAG.PK_CPAG = BAIXALINK.FK_CPAG) "
    "WHERE CPAG.PK_CPAG = :PK_CPAG AND CPAG.FK_SITUACAO <> 3 AND BAIXA.FK_SITUACAO <> 3 "
    "ORDER BY BAIXA.PK_CPAGDOCBAIXA";

// The latest cheque (or borderô) not cancelled that paid the write-off.
struct TCheque {
    qint64 Chave = 0;
    QString Numero;
    QString Favorecido;
    int TipoDoc = 0;
};

TCheque ChequeDaBaixa(qint64 baixa)
{
    TCheque cheque;
    const auto linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 CQ.PK_CHEQUE, CQ.NUMCHEQUE, CQ.FAVORECIDO, CQ.FK_TIPODOC "
                       "FROM FINCPAGCHEQUELINK CL JOIN FINCHEQUE CQ ON CQ.PK_CHEQUE = CL.FK_CPAGCHEQUE "
                       "WHERE CL.FK_CPAGDOCBAIXA = :B AND COALESCE(CQ.SITUACAOCHEQUE, 1) <> 3 "
                       "ORDER BY CQ.PK_CHEQUE DESC"),
        {{QStringLiteral("B"), baixa}});
    if (linhas.isEmpty())
        return cheque;
    cheque.Chave = kxsql::Key(linhas[0][0]);
    cheque.Numero = kxsql::Text(linhas[0][1]).trimmed();
    cheque.Favorecido = kxsql::Text(linhas[0][2]).trimmed();
    cheque.TipoDoc = linhas[0][3].isNull() ? 0 : linhas[0][3].toInt();
    return cheque;
}

// The bank movements of the title leave the cancelling open while there are
// none, or while one of them is active and not reconciled.
bool MovimentosPermitemCancelar(qint64 titulo)
{
    const TSqlComando comando = TCPagDAO::SqlMovimentosTitulo(titulo);
    const auto linhas = kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
    if (linhas.isEmpty())
        return true;
    for (const kxsql::TRow& m : linhas) {
        const int situacao = m[6].isNull() ? 0 : m[6].toInt();
        if (situacao == 1 && m[5].isNull())
            return true;
    }
    return false;
}

bool Administrador()
{
    TCooperador* usuario = GetCooperador();
    return usuario && usuario->IsAdmin();
}

bool TemDireitoCancelar()
{
    TCheckAcess* acesso = CheckAcess();
    return acesso && acesso->Ativo() && acesso->TemAcesso(QStringLiteral("actFinCpagCancBaixa"));
}

}  // namespace mancpagdocbaixacons

TmanCPagDocBaixaCons::TmanCPagDocBaixaCons(QWidget* owner, TfinCPag* titulo)
    : TmanTituloDocBaixaCons(owner), m_entidade(titulo)
{
    using namespace mancpagdocbaixacons;
    setObjectName(QStringLiteral("manCPagDocBaixaCons"));
    qCPagDocBaixa = TKxDataSet::CreateQuery(QString::fromLatin1(kSqlLista), this);
    dsCPagDocBaixa = new TKxDataSource(this);
    dsCPagDocBaixa->SetDataSet(qCPagDocBaixa);

    QWidget* pagamento = MontaLista(dsCPagDocBaixa);
    auto* pagLayout = new QHBoxLayout(pagamento);
    auto* botoes = new QVBoxLayout;
    btnCancelarLanctoBaixa = new QPushButton(QStringLiteral("&Cancela Baixa"), pagamento);
    btnCancelarLanctoBaixa->setObjectName(QStringLiteral("btnCancelarLanctoBaixa"));
    btnCancelarLanctoBaixa->setToolTip(U("cancelar lançamento da baixa ..."));
    btnImprimirCheque = new QPushButton(QStringLiteral("&Imprimir Cheque"), pagamento);
    btnImprimirCheque->setObjectName(QStringLiteral("btnImprimirCheque"));
    btnImprimirCheque->setToolTip(QStringLiteral("imprimir cheque"));
    botoes->addWidget(btnCancelarLanctoBaixa);
    botoes->addWidget(btnImprimirCheque);
    botoes->addStretch();
    pagLayout->addLayout(botoes);

    grpDadosBaixa = new QGroupBox(QStringLiteral(" Dados da Baixa "), pagamento);
    auto* grid = new QGridLayout(grpDadosBaixa);
    const auto mostra = [this, grid](const char* nome, const QString& caption, int linha, int coluna,
                                     QLabel** rotulo = nullptr) {
        return Mostra(grpDadosBaixa, grid, nome, caption, linha, coluna, rotulo);
    };
    edtFormaPagto = mostra("edtFormaPagto", QStringLiteral("Forma de Pagamento"), 0, 0);
    edtConta = mostra("edtConta", QStringLiteral("Conta Corrente"), 0, 1);
    edtSaldoPagar = mostra("edtSaldoPagar", U("Saldo à Pagar"), 0, 2);
    edtSituacao = mostra("edtSituacao", U(" Situação"), 2, 0);
    edtCheque = mostra("edtCheque", U("Cheque número"), 2, 1, &lblCheque);
    edtFavorecido = mostra("edtFavorecido", QStringLiteral("Favorecido"), 2, 2, &lblFavorecido);
    edtValorTitulo = mostra("edtValorTitulo", U("Valor Título"), 4, 0);
    edtDocumento = mostra("edtDocumento", U("Documento nº"), 4, 1);
    edtEmissao = mostra("edtEmissao", U("Data Emissão"), 4, 2);
    lblObservacao = new QLabel(grpDadosBaixa);
    lblObservacao->setObjectName(QStringLiteral("lblObservacao"));
    lblObservacao->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    grid->addWidget(lblObservacao, 6, 0, 1, 3);
    pagLayout->addWidget(grpDadosBaixa, 1);

    MontaObservacao();

    dbg->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTPAGAMENTO"), QStringLiteral("Dt.Pagto."), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORDESCONTO"), QStringLiteral("Desconto"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORABATIMENTO"), QStringLiteral("Abatimento"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALOROUTRASDEDUC"), U("Deduções"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORADIANTAMENTO"), QStringLiteral("Adiantamento"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORJUROSPAG"), QStringLiteral("Juros"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORMULTAPAG"), QStringLiteral("Multa"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALOROUTROSACRES"), U("Acréscimos"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORDOCTOPAG"), QStringLiteral("Valor Pago"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("LIQUIDOPAGO"), U("Líquido Pago"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_SITUACAO"), U("Situação"), 60),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("EMITIRCHEQUE"), QStringLiteral("Cheque/Bord."), 90)};
    dbg->Columns()[10].Visible = false;
    dbg->ColumnsChanged();
    dbg->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || field->DataType() == ftDate || column.FieldName == QLatin1String("EMITIRCHEQUE") ||
            column.FieldName == QLatin1String("FK_SITUACAO"))
            return;
        text = Formata(Decimal(field));
    };

    connect(btnCancelarLanctoBaixa, &QPushButton::clicked, this, [this] {
        try {
            btnCancelarLanctoBaixaClick();
        } catch (const EKxAbort&) {
        } catch (...) {
            KxShowError(std::current_exception());
        }
    });
    qCPagDocBaixa->AfterScroll = [this](TKxClientDataSet*) {
        KxProtege([&] {
            AposScroll();
        });
    };
    connect(btnImprimirCheque, &QPushButton::clicked, this, [this] {
        try {
            btnImprimirChequeClick();
        } catch (const EKxAbort&) {
        } catch (...) {
            KxShowError(std::current_exception());
        }
    });
    ConfirmaLote = [this](qint64 baixa) { return ConfirmaLotePadrao(baixa); };
    btnCancelarLanctoBaixa->setEnabled(false);
    btnImprimirCheque->setEnabled(false);
}

TmanCPagDocBaixaCons::~TmanCPagDocBaixaCons()
{
    qCPagDocBaixa->AfterScroll = nullptr;
    qCPagDocBaixa->Close();
}

int TmanCPagDocBaixaCons::SituacaoAtual() const
{
    if (!qCPagDocBaixa->Active() || qCPagDocBaixa->IsEmpty())
        return 0;
    TKxField* f = qCPagDocBaixa->FieldByName(QStringLiteral("FK_SITUACAO"));
    return f->IsNull() ? 0 : f->AsInteger();
}

qint64 TmanCPagDocBaixaCons::BaixaAtual() const
{
    if (!qCPagDocBaixa->Active() || qCPagDocBaixa->IsEmpty())
        return 0;
    return qCPagDocBaixa->FieldByName(QStringLiteral("PK_CPAGDOCBAIXA"))->AsLargeInt();
}

void TmanCPagDocBaixaCons::AbreConsulta(bool abre)
{
    qCPagDocBaixa->Close();
    if (!abre)
        return;
    qCPagDocBaixa->SetParamByName(QStringLiteral("PK_CPAG"), m_pkTitulo);
    qCPagDocBaixa->Open();
    dbg->Rebind();
}

void TmanCPagDocBaixaCons::MostraValores()
{
    using namespace mancpagdocbaixacons;
    edtValorTitulo->setText(Formata(m_valorTitulo));
    edtSaldoPagar->setText(Formata(m_saldoPagar));
}

void TmanCPagDocBaixaCons::Recarrega()
{
    pgcDetalhe->setCurrentIndex(0);
    lblObservacao->setVisible(false);
    lblObservacao->clear();
    AbreConsulta(true);
    HabilitaBotaoCancelarBaixa();
    btnImprimirCheque->setEnabled(false);
    lblFavorecido->setVisible(false);
    edtFavorecido->setVisible(false);
    MostraValores();
    AposScroll();
}

void TmanCPagDocBaixaCons::MostraDocumento()
{
    using namespace mancpagdocbaixacons;
    lblObservacao->setVisible(false);
    lblObservacao->clear();
    lblFavorecido->setVisible(false);
    edtFavorecido->setVisible(false);
    btnImprimirCheque->setEnabled(false);
    switch (SituacaoAtual()) {
    case SitCPagAguardandoCheque:
        lblObservacao->setText(QStringLiteral("CHEQUE A EMITIR"));
        lblObservacao->setVisible(true);
        lblFavorecido->setVisible(true);
        edtFavorecido->setVisible(true);
        lblCheque->setText(U("Cheque número"));
        btnImprimirCheque->setText(QStringLiteral("&Imprimir Cheque"));
        btnImprimirCheque->setEnabled(true);
        break;
    case SitCPagAguardandoBordero:
        lblObservacao->setText(U("BORDERÔ A EMITIR"));
        lblObservacao->setVisible(true);
        lblCheque->setText(U("Borderô número"));
        btnImprimirCheque->setText(U("&Imprimir Borderô"));
        btnImprimirCheque->setEnabled(true);
        break;
    default:
        lblCheque->setText(U("Docto. número"));
        btnImprimirCheque->setText(QStringLiteral("&Imprimir Docto."));
        break;
    }
}

void TmanCPagDocBaixaCons::AposScroll()
{
    using namespace mancpagdocbaixacons;
    MostraDocumento();
    MostraValores();
    const bool vazio = !qCPagDocBaixa->Active() || qCPagDocBaixa->IsEmpty();
    const auto texto = [this, vazio](const char* campo) {
        return vazio ? QString() : qCPagDocBaixa->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
    };
    const auto chave = [this, vazio](const char* campo) {
        TKxField* f = vazio ? nullptr : qCPagDocBaixa->FieldByName(QString::fromLatin1(campo));
        return !f || f->IsNull() ? QVariant() : QVariant(f->AsLargeInt());
    };
    edtDocumento->setText(texto("NUMDOCTOPAG"));
    const QDate emissao =
        vazio ? QDate() : qCPagDocBaixa->FieldByName(QStringLiteral("DTEMISSAODOCTO"))->AsDate();
    edtEmissao->setText(emissao.isValid() ? emissao.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    MostraDescricoes(chave, texto("OBSERVACAO"));

    const TCheque cheque = vazio ? TCheque() : ChequeDaBaixa(BaixaAtual());
    edtCheque->setText(cheque.Numero);
    if (cheque.Chave == 0) {
        lblFavorecido->setVisible(false);
        edtFavorecido->setVisible(false);
        edtFavorecido->clear();
        return;
    }
    const bool mostraFavorecido = !cheque.Numero.isEmpty() && cheque.TipoDoc == 20;
    lblFavorecido->setVisible(mostraFavorecido);
    edtFavorecido->setVisible(mostraFavorecido);
    edtFavorecido->setText(mostraFavorecido ? cheque.Favorecido : QString());
    const auto bordero = kxsql::Select(GetDefaultConnection(),
                                       QStringLiteral("SELECT NUMCHEQUE, DTEMISSAO FROM FINCHEQUE "
                                                      "WHERE FK_TIPODOC IN (20, 125) AND PK_CHEQUE = :C"),
                                       {{QStringLiteral("C"), cheque.Chave}});
    if (!bordero.isEmpty()) {
        edtDocumento->setText(kxsql::Text(bordero[0][0]).trimmed());
        const QDate data = bordero[0][1].toDate();
        edtEmissao->setText(data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    }
    if (cheque.TipoDoc == 125)
        lblCheque->setText(U("Borderô número"));
    else if (cheque.TipoDoc == 20)
        lblCheque->setText(U("Cheque número"));
}

void TmanCPagDocBaixaCons::HabilitaBotaoCancelarBaixa()
{
    using namespace mancpagdocbaixacons;
    const bool temLinhas = qCPagDocBaixa->Active() && !qCPagDocBaixa->IsEmpty();
    bool habilita = temLinhas;
    bool renegociado = false;
    if (temLinhas) {
        // A title settled by a renegotiation is undone only with the
        // renegotiation, never write-off by write-off.
        renegociado = !kxsql::Select(GetDefaultConnection(),
                                     QStringLiteral("SELECT FIRST 1 1 FROM FINCPAGDOCBAIXA B JOIN FINCPAGDOCBAIXALINK L "
                                                    "ON L.FK_CPAGDOCBAIXA = B.PK_CPAGDOCBAIXA WHERE L.FK_CPAG = :T "
                                                    "AND B.FK_TIPODOC = 160 AND B.FK_SITUACAO <> 3"),
                                     {{QStringLiteral("T"), m_pkTitulo}})
                           .isEmpty();
    }
    if (renegociado) {
        btnCancelarLanctoBaixa->setEnabled(false);
        return;
    }
    if (temLinhas)
        habilita = MovimentosPermitemCancelar(m_pkTitulo);
    // Someone who is not an administrator needs the right to cancel as well.
    if (habilita && !Administrador())
        habilita = TemDireitoCancelar();
    btnCancelarLanctoBaixa->setEnabled(habilita);
}

bool TmanCPagDocBaixaCons::ConfirmaLotePadrao(qint64 baixa)
{
    TmanConsDoctosCheque documentos(baixa, this);
    documentos.Carrega();
    return KxExecModal(&documentos) == QDialog::Accepted;
}

void TmanCPagDocBaixaCons::AposCancelamento()
{
    AbreConsulta(true);
    HabilitaBotaoCancelarBaixa();
    MostraDocumento();
    const int situacao = SituacaoAtual();
    btnImprimirCheque->setEnabled(situacao == SitCPagAguardandoCheque || situacao == SitCPagAguardandoBordero);
}

void TmanCPagDocBaixaCons::btnCancelarLanctoBaixaClick()
{
    using namespace mancpagdocbaixacons;
    if (!m_entidade || !qCPagDocBaixa->Active() || qCPagDocBaixa->IsEmpty())
        return;
    // The button's rule holds for any caller: rights and reconciled movements
    // are judged again now.
    HabilitaBotaoCancelarBaixa();
    if (!btnCancelarLanctoBaixa->isEnabled())
        return;
    const qint64 baixa = BaixaAtual();
    if (!m_entidade->Load(m_pkTitulo)) {
        Mensagem(U("Código [id: %1] não encontrado em Contas à Pagar !").arg(m_pkTitulo));
        throw EKxAbort();
    }
    TfinCPagDocBaixa* docBaixa = m_entidade->DocBaixa();
    docBaixa->SetTitulo(m_entidade);
    if (!docBaixa->Load(baixa)) {
        Mensagem(U("Baixa [id: %1] não encontrada !").arg(baixa));
        throw EKxAbort();
    }
    // Runs the cancelling in one transaction; any failure comes back as
    // one refusal with its cause.
    const auto cancela = [docBaixa](const QString& espera) {
        TKxWaitGuard guarda(espera);
        try {
            return docBaixa->CancelaBaixa();
        } catch (const EKxAbort&) {
            throw;
        } catch (const std::exception& e) {
            guarda.Hide();
            const auto* erro = dynamic_cast<const EKxError*>(&e);
            throw EKxError(U("-Erro no cancelamento da Baixa !\r\nMensage: ") +
                           (erro ? erro->Message() : QString::fromLocal8Bit(e.what())));
        }
    };
    if (docBaixa->ChequeComVariasBaixas()) {
        if (Pergunta(U("Existem outras baixas associadas ao documento.\r\nDeseja visualizar as demais baixas, antes "
                       "de realizar\r\no cancelamento das mesmas ?")) != IDYES)
            return;
        if (ConfirmaLote && ConfirmaLote(baixa))
            m_baixaCancelada = cancela(U("Cancelando Baixa em Lote ...")) || m_baixaCancelada;
        AposCancelamento();
        m_valorLiquido = m_entidade->ValorLiquido();
        m_saldoPagar = m_entidade->SaldoAPagar();
        if (SituacaoAtual() == SitCPagBaixaTotal)
            m_saldoPagar = TKxDecimal(0, 4);
        MostraValores();
    } else {
        if (Pergunta(U("Confirma o \"Cancelamento da Baixa do documento\" ?")) != IDYES)
            return;
        const bool cancelou = cancela(U("Cancelando Baixa Individual ..."));
        m_baixaCancelada = cancelou || m_baixaCancelada;
        if (cancelou) {
            AposCancelamento();
            m_valorLiquido = m_entidade->ValorLiquido();
            m_saldoPagar = m_entidade->SaldoAPagar();
        } else {
            Mensagem(U("Cancelamento de Baixa não Realizado !"));
        }
    }
    Recarrega();
    if (AoCancelarBaixa)
        AoCancelarBaixa(this);
}

void TmanCPagDocBaixaCons::btnImprimirChequeClick()
{
    switch (SituacaoAtual()) {
    case SitCPagAguardandoCheque:
        ImprimeCheque();
        break;
    case SitCPagAguardandoBordero:
        ImprimeBordero();
        break;
    default:
        return;
    }
    Recarrega();
}

void TmanCPagDocBaixaCons::ImprimeBordero()
{
    const QDate pagamento = qCPagDocBaixa->FieldByName(QStringLiteral("DTPAGAMENTO"))->AsDate();
    TKxField* contaCampo = qCPagDocBaixa->FieldByName(QStringLiteral("FK_CONTACORRENTE"));
    const qint64 conta = contaCampo->IsNull() ? 0 : contaCampo->AsLargeInt();
    TprocBordero wizard(this);
    wizard.SetData(wizard.DtInicial, pagamento);
    wizard.SetData(wizard.DtFinal, pagamento);
    wizard.NumBorderoImp->setText(edtCheque->text());
    // The borderô is printed on the layout of the account's bank, so the
    // titles are those of that bank.
    const QString banco = TBorderoImpressao::Conta(conta).banco;
    if (!banco.isEmpty()) {
        wizard.chkBanco->setChecked(true);
        wizard.SetBanco(banco);
    }
    wizard.SetContaCorrente(conta);
    wizard.pgcProcess->setCurrentIndex(0);
    wizard.btContinuarClick();
    wizard.btMarcarTodos->click();
    wizard.SetData(wizard.DtEmissao, pagamento.isValid()
                                         ? pagamento
                                         : fincampos::AgoraServidor(TKxConnection::GetDefault()).date());
    KxExecModal(&wizard);
    m_chequeImpresso = wizard.Emitido || m_chequeImpresso;
    if (wizard.Emitido && AoAlterarBaixa)
        AoAlterarBaixa(this);
}

void TmanCPagDocBaixaCons::ImprimeCheque()
{
    using namespace mancpagdocbaixacons;
    if (!m_entidade || !m_entidade->Load(m_pkTitulo)) {
        Mensagem(U("Título não encontrado"));
        return;
    }
    TKxDataSet* titulo = m_entidade->DataSet();
    const qint64 baixa = BaixaAtual();
    TKxField* contaCampo = qCPagDocBaixa->FieldByName(QStringLiteral("FK_CONTACORRENTE"));
    const qint64 conta = contaCampo->IsNull() ? 0 : contaCampo->AsLargeInt();
    TfinCPagDocBaixa* docBaixa = m_entidade->DocBaixa();
    docBaixa->SetTitulo(m_entidade);
    if (!docBaixa->Load(baixa))
        throw EKxError(U("-Não foi localizado a baixa do titulo de id %1 ").arg(m_pkTitulo));
    TPrintCheque cheque;
    cheque.Owner = this;
    cheque.DataEmissao = qCPagDocBaixa->FieldByName(QStringLiteral("DTEMISSAODOCTO"))->AsDate();
    cheque.Valor = docBaixa->ValorLiquido();
    cheque.Favorecido = m_favorecido;
    const qint64 fornecedor = titulo->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    cheque.TipoFavorecido = finlib::DescricaoTipoCliFor(int(fornecedor));
    cheque.Descricao = titulo->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed();
    cheque.Banco = chequebaixa::BancoDaConta(conta);
    cheque.ContaCorrente = conta;
    if (const TLocalInfo* local = RunTimeSession()->GetERPInfo()->LocalInfo.get()) {
        cheque.Estado = local->Estado;
        cheque.SetMunicipio(local->Municipio);
    }
    cheque.CliFor = fornecedor;
    cheque.CPag = m_pkTitulo;
    cheque.Indice = titulo->FieldByName(QStringLiteral("FK_INDICE"))->AsString().trimmed();
    cheque.Baixas = QString::number(baixa);
    const bool gravou = chequebaixa::Executa(cheque);
    m_chequeImpresso = gravou || m_chequeImpresso;
    AbreConsulta(true);
    HabilitaBotaoCancelarBaixa();
    const int situacao = SituacaoAtual();
    btnImprimirCheque->setEnabled(situacao == SitCPagAguardandoCheque || situacao == SitCPagAguardandoBordero);
    if (!btnImprimirCheque->isEnabled() && AoAlterarBaixa)
        AoAlterarBaixa(this);
}
