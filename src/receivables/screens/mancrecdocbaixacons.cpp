#include "mancrecdocbaixacons.h"

#include "baixacrechandle.h"
#include "fincrec.h"
#include "fincrecdocbaixa.h"

#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxwaitsink.h"
#include "vendastovimekhandle.h"
#include "kxsql.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancrecdocbaixacons {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

TKxDecimal Decimal(TKxField* campo)
{
    return campo->IsNull() ? TKxDecimal(0, 2) : campo->AsBCD();
}

}  // namespace mancrecdocbaixacons

TmanCRecDocBaixaCons::TmanCRecDocBaixaCons(QWidget* owner, TfinCRec* titulo)
    : TmanTituloDocBaixaCons(owner), m_entidade(titulo)
{
    using namespace mancrecdocbaixacons;
    setObjectName(QStringLiteral("manCRecDocBaixaCons"));
    qCRecDocBaixa = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT BAIXA.* FROM FINCRECDOCBAIXA BAIXA "
                       "INNER JOIN FINCRECDOCBAIXALINK LINK ON LINK.FK_CRECDOCBAIXA = BAIXA.PK_CRECDOCBAIXA "
                       "INNER JOIN FINCREC CREC ON CREC.PK_CREC = LINK.FK_CREC "
                       "WHERE CREC.PK_CREC = :PK_CREC AND CREC.FK_SITUACAO <> :SITUACAO1 "
                       "AND BAIXA.FK_SITUACAO <> :SITUACAO2 ORDER BY BAIXA.PK_CRECDOCBAIXA"),
        this);
    dsCRecDocBaixa = new TKxDataSource(this);
    dsCRecDocBaixa->SetDataSet(qCRecDocBaixa);

    QWidget* pagamento = MontaLista(dsCRecDocBaixa);
    auto* grid = new QGridLayout(pagamento);
    const auto mostra = [pagamento, grid](const char* nome, const QString& caption, int linha, int coluna) {
        return Mostra(pagamento, grid, nome, caption, linha, coluna);
    };
    edtDocumento = mostra("edtDocumento", QStringLiteral("Documento"), 0, 0);
    edtEmissao = mostra("edtEmissao", QStringLiteral("Emissão Docto."), 0, 1);
    edtFormaPagto = mostra("edtFormaPagto", QStringLiteral("Forma de Pagamento"), 0, 2);
    edtConta = mostra("edtConta", QStringLiteral("Conta Corrente"), 2, 0);
    edtSituacao = mostra("edtSituacao", U(" Situação"), 2, 1);
    edtSaldoReceber = mostra("edtSaldoReceber", U("Saldo à Receber"), 4, 0);
    edtValorTitulo = mostra("edtValorTitulo", U("Valor Título"), 4, 1);
    btnCancelarLanctoBaixa = new QPushButton(QStringLiteral("&Cancela Baixa"), pagamento);
    btnCancelarLanctoBaixa->setObjectName(QStringLiteral("btnCancelarLanctoBaixa"));
    grid->addWidget(btnCancelarLanctoBaixa, 5, 2);
    MontaObservacao();

    connect(btnCancelarLanctoBaixa, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnCancelarLanctoBaixaClick();
        });
    });
    qCRecDocBaixa->AfterScroll = [this](TKxClientDataSet*) {
        MostraDetalhe();
        HabilitaBotaoCancelarBaixa();
    };
    btnCancelarLanctoBaixa->setEnabled(false);
}

TmanCRecDocBaixaCons::~TmanCRecDocBaixaCons()
{
    qCRecDocBaixa->AfterScroll = nullptr;
    qCRecDocBaixa->Close();
}

void TmanCRecDocBaixaCons::Recarrega()
{
    pgcDetalhe->setCurrentIndex(0);
    qCRecDocBaixa->Close();
    qCRecDocBaixa->SetParamByName(QStringLiteral("PK_CREC"), m_titulo);
    qCRecDocBaixa->SetParamByName(QStringLiteral("SITUACAO1"), 3);
    qCRecDocBaixa->SetParamByName(QStringLiteral("SITUACAO2"), 3);
    qCRecDocBaixa->Open();
    dbg->Rebind();
    MostraDetalhe();
    HabilitaBotaoCancelarBaixa();
}

void TmanCRecDocBaixaCons::MostraDetalhe()
{
    using namespace mancrecdocbaixacons;
    edtValorTitulo->setText(Formata(m_valorTitulo));
    edtSaldoReceber->setText(Formata(m_saldoReceber));
    const bool vazio = !qCRecDocBaixa->Active() || qCRecDocBaixa->IsEmpty();
    const auto texto = [this, vazio](const char* campo) {
        return vazio ? QString() : qCRecDocBaixa->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
    };
    const auto chave = [this, vazio](const char* campo) {
        TKxField* f = vazio ? nullptr : qCRecDocBaixa->FieldByName(QString::fromLatin1(campo));
        return !f || f->IsNull() ? QVariant() : QVariant(f->AsLargeInt());
    };
    edtDocumento->setText(texto("NUMDOCTOREC"));
    edtEmissao->setText(vazio ? QString()
                              : qCRecDocBaixa->FieldByName(QStringLiteral("DTEMISSAODOCTO"))
                                    ->AsDate()
                                    .toString(QStringLiteral("dd/MM/yyyy")));
    MostraDescricoes(chave, texto("OBSERVACAO"));
}

void TmanCRecDocBaixaCons::HabilitaBotaoCancelarBaixa()
{
    bool habilita = qCRecDocBaixa->Active() && !qCRecDocBaixa->IsEmpty();
    // A renegotiated title is undone only by undoing its renegotiation.
    if (habilita && TBaixaCRecHandle::TemBaixaRenegociacao(m_titulo))
        habilita = false;
    if (habilita)
        habilita = TBaixaCRecHandle::PermiteCancelar(
            qCRecDocBaixa->FieldByName(QStringLiteral("PK_CRECDOCBAIXA"))->AsLargeInt());
    btnCancelarLanctoBaixa->setEnabled(habilita);
}

QString TmanCRecDocBaixaCons::ValorRecebido() const
{
    using namespace mancrecdocbaixacons;
    if (!qCRecDocBaixa->Active() || qCRecDocBaixa->IsEmpty() ||
        Decimal(qCRecDocBaixa->FieldByName(QStringLiteral("VALORDOCTOREC"))).Sign() <= 0)
        return QString();
    const auto valor = [this](const char* campo) {
        return Decimal(qCRecDocBaixa->FieldByName(QString::fromLatin1(campo)));
    };
    const TKxDecimal liquido = valor("VALORDOCTOREC") + valor("VALORJUROSREC") + valor("VALORMULTAREC") +
                               valor("VALOROUTROSACRES") - valor("VALORDESCONTO") - valor("VALORABATIMENTO") -
                               valor("VALOROUTRASDEDUC") - valor("VALORADIANTAMENTO");
    return Formata(liquido);
}

void TmanCRecDocBaixaCons::btnCancelarLanctoBaixaClick()
{
    using namespace mancrecdocbaixacons;
    if (!qCRecDocBaixa->Active() || qCRecDocBaixa->IsEmpty())
        return;
    const qint64 baixa = qCRecDocBaixa->FieldByName(QStringLiteral("PK_CRECDOCBAIXA"))->AsLargeInt();
    if (!m_entidade->Load(m_titulo)) {
        Mensagem(U("Título de ID %1 não localizado para cancelar a baixa!").arg(m_titulo));
        return;
    }
    if (Pergunta(U("Confirma o \"Cancelamento da Baixa do documento\" ?")) != IDYES)
        return;
    bool cancelou = false;
    {
        TKxWaitGuard espera(U("Cancelando Baixa Individual ..."));
        cancelou = TBaixaCRecHandle::Cancela(m_entidade, baixa, [](qint64 origemId, qint64 titulo, bool estorno) {
            TVendasTovimekHandle::RegistraBaixaTitulo(origemId, titulo, estorno);
        });
    }
    if (!cancelou)
        Mensagem(U("Cancelamento de Baixa Não Realizado !"));
    m_saldoReceber = m_entidade->SaldoAReceber();
    Recarrega();
    if (OnBaixaCancelada)
        OnBaixaCancelada();
}
