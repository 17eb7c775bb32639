#include "frmcancelafinanceironnf.h"

#include "calcimpostosretservicoshandle.h"
#include "financeironotasaidadao.h"
#include "notasaidahandle.h"

#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxwaitsink.h"
#include "notasaida.h"
#include "runtimesession.h"
#include "session.h"
#include "empresa.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace frmcancelafinanceironnf {

QWidget* NovaPagina(QTabWidget* paginas, const QString& legenda, const char* nome)
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QString::fromLatin1(nome));
    new QVBoxLayout(pagina);
    paginas->addTab(pagina, legenda);
    return pagina;
}

QVBoxLayout* Layout(QWidget* pagina)
{
    auto* layout = qobject_cast<QVBoxLayout*>(pagina->layout());
    return layout ? layout : new QVBoxLayout(pagina);
}

} // namespace frmcancelafinanceironnf

TFrmCancelaFinanceiroNNF::TFrmCancelaFinanceiroNNF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace frmcancelafinanceironnf;
    setObjectName(QStringLiteral("FrmCancelaFinanceiroNNF"));
    setWindowTitle(QStringLiteral("Cancela Financeiro por Nota Fiscal"));
    tsNotas = tsBegin;
    Pages->setTabText(Pages->indexOf(tsNotas), QStringLiteral("Notas Fiscais"));
    grdNotas = new QTableWidget(tsNotas);
    grdNotas->setObjectName(QStringLiteral("grdNotas"));
    grdNotas->setColumnCount(5);
    grdNotas->setHorizontalHeaderLabels({QStringLiteral("Seleciona"), QStringLiteral("ID Nota Fiscal"),
                                         QString::fromUtf8("Nº Nota Fiscal"), QString::fromUtf8("Código Cliente"),
                                         QStringLiteral("Nome Cliente")});
    grdNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdNotas->horizontalHeader()->setStretchLastSection(true);
    Layout(tsNotas)->addWidget(grdNotas);
    tsProcesso = NovaPagina(Pages, QStringLiteral("Processo"), "tsProcesso");
    lblConcluido = new QLabel(tsProcesso);
    lblConcluido->setObjectName(QStringLiteral("lblConcluido"));
    Layout(tsProcesso)->addWidget(lblConcluido);
    Confirma = [] { return Pergunta(QString::fromUtf8("Confirma Operação ?")) == IDYES; };
}

TFrmCancelaFinanceiroNNF::~TFrmCancelaFinanceiroNNF() = default;

void TFrmCancelaFinanceiroNNF::Executa()
{
    TFrmCancelaFinanceiroNNF wizard;
    wizard.CreateForm();
    wizard.ListaNotas();
    KxExecModal(&wizard);
}

void TFrmCancelaFinanceiroNNF::ListaNotas()
{
    PreencheLista(TFinanceiroNotaSaidaDAO::SqlNotasFaturadas());
}

void TFrmCancelaFinanceiroNNF::PreencheLista(const TSqlComando& sql)
{
    std::unique_ptr<TKxDataSet> notas = sql.CriaQuery();
    notas->Open();
    grdNotas->setRowCount(0);
    for (notas->First(); !notas->Eof(); notas->Next()) {
        const int linha = grdNotas->rowCount();
        grdNotas->insertRow(linha);
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        marca->setCheckState(Qt::Unchecked);
        grdNotas->setItem(linha, 0, marca);
        grdNotas->setItem(linha, 1, new QTableWidgetItem(notas->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsString()));
        grdNotas->setItem(linha, 2, new QTableWidgetItem(notas->FieldByName(QStringLiteral("NUMERO"))->AsString()));
        grdNotas->setItem(linha, 3, new QTableWidgetItem(notas->FieldByName(QStringLiteral("FK_CLIFOR"))->AsString()));
        grdNotas->setItem(linha, 4, new QTableWidgetItem(notas->FieldByName(QStringLiteral("NOME"))->AsString()));
    }
}

QList<qint64> TFrmCancelaFinanceiroNNF::NotasMarcadas() const
{
    QList<qint64> notas;
    for (int i = 0; i < grdNotas->rowCount(); ++i) {
        if (grdNotas->item(i, 0)->checkState() == Qt::Checked)
            notas << grdNotas->item(i, 1)->text().toLongLong();
    }
    return notas;
}

void TFrmCancelaFinanceiroNNF::Marca(int linha, bool marcada)
{
    grdNotas->item(linha, 0)->setCheckState(marcada ? Qt::Checked : Qt::Unchecked);
}

bool TFrmCancelaFinanceiroNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tsProcesso)
        return true;
    if (!Confirma || !Confirma())
        return false;
    DesabilitaBotoes({bwAvancar});
    return true;
}

void TFrmCancelaFinanceiroNNF::PaginaExibida(QWidget* sheet)
{
    if (sheet != tsProcesso)
        return;
    KxProtege([&] {
        Processa();
        lblConcluido->setText(QString::fromUtf8("Processo Concluído"));
    });
}

void TFrmCancelaFinanceiroNNF::Processa()
{
    const QList<qint64> notas = NotasMarcadas();
    grdNotas->setEnabled(false);
    struct TLibera {
        QWidget* grade;
        ~TLibera() { grade->setEnabled(true); }
    } libera{grdNotas};
    TKxWaitGuard espera(QStringLiteral("Processando as Notas Fiscais selecionadas..."), int(notas.size()));
    TNotaSaida nota;
    for (qint64 chave : notas) {
        nota.LoadByPk(chave);
        TKxTransacao transacao;
        ProcessaNota(&nota);
        transacao.Commit();
        KxWaitStep();
    }
}

void TFrmCancelaFinanceiroNNF::ProcessaNota(TNotaSaida* nota)
{
    TNotaSaidaHandle::CancelaTitulos(nota);
}

TFrmRefazFinanceiroNNF::TFrmRefazFinanceiroNNF(QWidget* parent) : TFrmCancelaFinanceiroNNF(parent)
{
    using namespace frmcancelafinanceironnf;
    setObjectName(QStringLiteral("FrmRefazFinanceiroNNF"));
    setWindowTitle(QStringLiteral("Refaz Financeiro por Nota Fiscal"));
    // "Filtros" comes first, then the notes and the process.
    tsFiltros = new QWidget;
    tsFiltros->setObjectName(QStringLiteral("tsFiltros"));
    Pages->insertTab(0, tsFiltros, QStringLiteral("Filtros"));
    auto* layout = new QVBoxLayout(tsFiltros);
    layout->addWidget(new QLabel(QString::fromUtf8("Data de emissão"), tsFiltros));
    edtDe = new QDateEdit(QDate::currentDate(), tsFiltros);
    edtDe->setObjectName(QStringLiteral("edtDe"));
    edtAte = new QDateEdit(QDate::currentDate(), tsFiltros);
    edtAte->setObjectName(QStringLiteral("edtAte"));
    for (QDateEdit* data : {edtDe, edtAte})
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    layout->addWidget(new QLabel(QStringLiteral("De"), tsFiltros));
    layout->addWidget(edtDe);
    layout->addWidget(new QLabel(QString::fromUtf8("até"), tsFiltros));
    layout->addWidget(edtAte);
    layout->addWidget(new QLabel(QStringLiteral("Ordenar por"), tsFiltros));
    cbOrdem = new QComboBox(tsFiltros);
    cbOrdem->setObjectName(QStringLiteral("cbOrdem"));
    cbOrdem->addItems({QStringLiteral("ID da NF"), QString::fromUtf8("Número da NF"), QString::fromUtf8("Data de emissão")});
    layout->addWidget(cbOrdem);
    layout->addStretch();
    SetPaginas({tsFiltros, tsNotas, tsProcesso});
    Pages->setCurrentWidget(tsFiltros);
}

TFrmRefazFinanceiroNNF::~TFrmRefazFinanceiroNNF() = default;

void TFrmRefazFinanceiroNNF::Executa()
{
    TFrmRefazFinanceiroNNF wizard;
    wizard.CreateForm();
    KxExecModal(&wizard);
}

void TFrmRefazFinanceiroNNF::ListaNotas()
{
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->PKValue().toInt();
    PreencheLista(TFinanceiroNotaSaidaDAO::SqlNotasFaturadasPeriodo(
        empresa, edtDe->date(), edtAte->date(), TFinanceiroNotaSaidaDAO::TOrdem(cbOrdem->currentIndex())));
}

void TFrmRefazFinanceiroNNF::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsNotas && PaginaAnterior() == tsFiltros) {
        KxProtege([&] {
            ListaNotas();
        });
        return;
    }
    TFrmCancelaFinanceiroNNF::PaginaExibida(sheet);
}

void TFrmRefazFinanceiroNNF::ProcessaNota(TNotaSaida* nota)
{
    TValorImpostoRetidoServico retidos;
    TCalcImpostosRetServicosHandle::CalculaImpostosRetidos(nota, retidos);
    TNotaSaidaHandle::GeraTitulos(nota, true);
}
