#include "proclibpagto.h"

#include "checkalcada.h"
#include "checkautorizacao.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxrounding.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace proclibpagto {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

QString Texto(TKxClientDataSet* ds, const char* campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->DisplayText().trimmed();
}

}  // namespace proclibpagto

TprocLibPagto::TprocLibPagto(QWidget* parent) : TprocPagar(parent)
{
    using proclibpagto::U;
    setObjectName(QStringLiteral("procLibPagto"));
    SetCaption(U("Solicitação de Liberação de Pagamento"));
    grpBanco = qobject_cast<QGroupBox*>(FK_CONTACORRENTEBAIXA->parentWidget());
    if (grpBanco) {
        grpBanco->setTitle(U("Está invisível pois é desnecessária neste processo"));
        grpBanco->setVisible(false);
    }
    pgcProcess->setTabText(pgcProcess->indexOf(tbsSelRegistros),
                           U("Selecione os Títulos a Solicitar Liberação de Pagamento"));

    auto* pagina = qobject_cast<QVBoxLayout*>(tbsSelRegistros->layout());
    pnlLegenda = new QGroupBox(QStringLiteral(" Legenda "), tbsSelRegistros);
    pnlLegenda->setObjectName(QStringLiteral("pnlLegenda"));
    auto* hLegenda = new QHBoxLayout(pnlLegenda);
    for (const auto& [texto, cor] : {std::pair{"Aguardando Autorização", "blue"}, std::pair{"Fora da Alçada", "red"},
                                     std::pair{"Liberados ou dentro da Alçada", "green"}}) {
        auto* l = new QLabel(U(texto), pnlLegenda);
        l->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(cor)));
        hLegenda->addWidget(l);
    }
    hLegenda->addStretch(1);
    pagina->addWidget(pnlLegenda);
    // The two buttons join "Marcar Todos" and "Desmarcar Todos".
    auto* botoes = qobject_cast<QHBoxLayout*>(btMarcarTodos->parentWidget()->layout()->itemAt(1)->layout());
    btSolicitar = new QPushButton(U("&Solicitar Autorização"), tbsSelRegistros);
    btSolicitar->setObjectName(QStringLiteral("btSolicitar"));
    btReverAutorizacao = new QPushButton(U("&Rever Autorização"), tbsSelRegistros);
    btReverAutorizacao->setObjectName(QStringLiteral("btReverAutorizacao"));
    if (botoes) {
        botoes->addWidget(btSolicitar);
        botoes->addWidget(btReverAutorizacao);
    } else {
        pagina->addWidget(btSolicitar);
        pagina->addWidget(btReverAutorizacao);
    }
    resize(760, 560);

    dbg->OnAfterSelect = [this](TKxDbGrid*) { dbgAfterSelect(); };
    dbg->OnRowTextColor = [this](int linha) -> QColor {
        TKxClientDataSet* ds = dbg->DataSet();
        if (!ds || !ds->Active())
            return {};
        TKxField* f = ds->FieldByName(QStringLiteral("PK_CPAG"));
        return CorDoTitulo(ds->ValueAt(linha, f->Index()).toLongLong());
    };
    dbg->OnBeforeMask = [](TKxField*, QColor&, QString& texto, bool, const TKxDbGridColumn& coluna) {
        if (coluna.FieldName != QLatin1String("VALORPARCELA"))
            return;
        bool ok = false;
        const double valor = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            texto = FormatMoney(valor);
    };
    const auto protege = [this](QPushButton* b, void (TprocLibPagto::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] {
            KxProtege([&] {
                (this->*acao)();
            });
        });
    };
    protege(btSolicitar, &TprocLibPagto::btSolicitarClick);
    protege(btReverAutorizacao, &TprocLibPagto::AvaliaTitulos);
}

TprocLibPagto::~TprocLibPagto() = default;

void TprocLibPagto::FormCreate()
{
    using proclibpagto::U;
    TprocPagar::FormCreate();
    // The mode is fixed here: the batch write-off when its limits are in use,
    // else the supplier-payment file.
    if (CheckAlcada()->TipoEmUso(1)) {
        m_tipoAlcada = 1;
        m_tipoDoc = 20;
        m_atividade = QStringLiteral("actFinBaixaPag");
        SetCaption(U("Solicitação de Liberação de Pagamento"));
    } else {
        m_tipoAlcada = 3;
        m_tipoDoc = 22;
        m_atividade = QStringLiteral("actFinPagForEnvio");
        SetCaption(U("Solicitação de Liberação de Pagamento Escritural"));
    }
    m_foraAlcada.clear();
    m_solicitados.clear();
    btSolicitar->setEnabled(false);
    btContinuar->setEnabled(true);
}

void TprocLibPagto::ProcessPage()
{
    TprocPagar::ProcessPage();
    if (pgcProcess->currentWidget() == tbsSelRegistros) {
        // The last page: the screen is left with "Fechar".
        SetCanContinue(false);
        btSolicitar->setEnabled(false);
    }
}

void TprocLibPagto::FK_CONTACORRENTEBAIXAExit()
{
    btContinuar->setEnabled(Fornecedor() > 0);
}

void TprocLibPagto::tbsSelRegistrosShow()
{
    dbg->SelectAllRows(false);
    TprocPagar::tbsSelRegistrosShow();
    dbg->Columns().clear();
    ColunaSomenteLeitura("NUMDOCTO", "Número Docto.", 90);
    ColunaSomenteLeitura("VALORPARCELA", "Valor Docto.", 80);
    ColunaSomenteLeitura("FK_CLIFOR", "Cód.Forn.", 60);
    ColunaSomenteLeitura("NOME", "Nome Fornecedor", 180);
    ColunaSomenteLeitura("DTVENCIMENTO", "Vencimento", 80);
    ColunaSomenteLeitura("DTPREVISAOPAG", "Previsão Pagto.", 80);
    ColunaSomenteLeitura("DESCRICAO", "Situação", 100);
    ColunaSomenteLeitura("PK_CPAG", "ID", 60);
    dbg->ColumnsChanged();
    dbg->SetCheckField(true);
    AvaliaTitulos();
}

qint64 TprocLibPagto::TituloAtual() const
{
    return dbg->DataSet()->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
}

void TprocLibPagto::AvaliaTitulos()
{
    dbg->SelectAllRows(false);
    m_foraAlcada.clear();
    m_solicitados.clear();
    TKxClientDataSet* ds = dbg->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        btSolicitar->setEnabled(false);
        return;
    }
    const TKxBookmark atual = ds->GetBookmark();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ds->DisableControls();
    const auto restaura = [&] {
        ds->EnableControls();
        ds->GotoBookmark(atual);
        QApplication::restoreOverrideCursor();
    };
    try {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            VerificaAlcada();
            VerificaSolicitado();
        }
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
    btSolicitar->setEnabled(false);
    dbg->viewport()->update();
}

bool TprocLibPagto::VerificaAlcada()
{
    TKxClientDataSet* ds = dbg->DataSet();
    const qint64 chave = TituloAtual();
    // The exact value, cents included: 1.000,40 is beyond a limit of 1.000,00.
    const bool dentro = CheckAlcada()->VerificaOuSolicita(
        m_tipoAlcada, m_tipoDoc, chave, ds->FieldByName(QStringLiteral("VALORPARCELA"))->AsBCD(),
        ds->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed(), m_atividade, QString(), false);
    if (!dentro)
        m_foraAlcada.insert(chave);
    return dentro;
}

bool TprocLibPagto::VerificaSolicitado()
{
    const qint64 chave = TituloAtual();
    if (m_solicitados.contains(chave))
        return true;
    if (!CheckAutorizacao()->Solicitado(chave, m_tipoDoc, m_atividade, TKxDecimal()))
        return false;
    m_solicitados.insert(chave);
    return true;
}

QColor TprocLibPagto::CorDoTitulo(qint64 titulo) const
{
    if (DentroDaAlcada(titulo))
        return QColor(Qt::darkGreen);
    return JaSolicitado(titulo) ? QColor(Qt::blue) : QColor(Qt::red);
}

void TprocLibPagto::dbgAfterSelect()
{
    using proclibpagto::U;
    TKxClientDataSet* ds = dbg->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const qint64 chave = TituloAtual();
    const bool selecionado = dbg->GetRowSelected();
    if (selecionado && DentroDaAlcada(chave)) {
        dbg->SetRowSelected(false);
        throw EKxError(U("-O Título já se encontra liberado ou está dentro da Alçado do Colaborador!"));
    }
    if (selecionado && JaSolicitado(chave))
        throw EKxError(U("-Já foi solicitado autorização para este título!"));
    btSolicitar->setEnabled(dbg->SelectedCount() > 0);
}

bool TprocLibPagto::SolicitaAutorizacao()
{
    using proclibpagto::Texto;
    if (m_foraAlcada.isEmpty())
        return false;
    TKxClientDataSet* ds = dbg->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    const TKxBookmark atual = ds->GetBookmark();
    ds->DisableControls();
    bool enviada = false;
    try {
        TCheckAutorizacao* autorizacao = CheckAutorizacao();
        autorizacao->NovaSolicitacao(m_atividade, m_tipoDoc, QString(), m_tipoAlcada);
        int adicionados = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (!dbg->GetRowSelected())
                continue;
            const QString linha = QStringLiteral("Fornecedor: %1 - %2, Vencto: %3, Prev.Pagto: %4")
                                      .arg(Texto(ds, "FK_CLIFOR"), Texto(ds, "NOME"), Texto(ds, "DTVENCIMENTO"),
                                           Texto(ds, "DTPREVISAOPAG"));
            autorizacao->AdicionaDocumento(TituloAtual(), ds->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed(),
                                           ds->FieldByName(QStringLiteral("VALORPARCELA"))->AsBCD(), linha);
            ++adicionados;
        }
        ds->EnableControls();
        ds->GotoBookmark(atual);
        if (adicionados > 0)
            enviada = autorizacao->EnviaSolicitacao();
    } catch (...) {
        ds->EnableControls();
        ds->GotoBookmark(atual);
        throw;
    }
    return enviada;
}

void TprocLibPagto::btSolicitarClick()
{
    if (SolicitaAutorizacao())
        AvaliaTitulos();
}
