#include "frmimportacaormexcelnnf.h"

#include "importarmexcelhandle.h"
#include "rm.h"

#include "formlauncher.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "logkovahandle.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmimportacaormexcel {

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

} // namespace frmimportacaormexcel

TFrmImportacaoRmExcelNNF::TFrmImportacaoRmExcelNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TImportaRmExcelHandle>())
{
    using namespace frmimportacaormexcel;
    setObjectName(QStringLiteral("FrmImportacaoRmExcelNNF"));
    setWindowTitle(QStringLiteral("Importação de RM do Excel"));
    m_dsTemp = new TKxDataSource(this);
    Label2->setText(QStringLiteral("Selecione a Planilha Excel"));
    auto* arquivo = new QHBoxLayout;
    EdtArquivo = new QLineEdit(tsBegin);
    EdtArquivo->setObjectName(QStringLiteral("EdtArquivo"));
    btnArquivo = new QPushButton(QStringLiteral("..."), tsBegin);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    arquivo->addWidget(EdtArquivo);
    arquivo->addWidget(btnArquivo);
    Layout(tsBegin)->addLayout(arquivo);
    Layout(tsBegin)->addStretch(1);
    connect(btnArquivo, &QPushButton::clicked, this, [this] { EscolheArquivo(); });

    TbDadosTemp = NovaPagina(Pages, QStringLiteral("Dados...."), "TbDadosTemp");
    dbgDados = new TKxDbGrid(TbDadosTemp);
    dbgDados->setObjectName(QStringLiteral("dbgDados"));
    dbgDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgDados->SetDataSource(m_dsTemp);
    Layout(TbDadosTemp)->addWidget(dbgDados);

    TabSheet1 = NovaPagina(Pages, QStringLiteral("Processando..."), "TabSheet1");
    Memo = new QPlainTextEdit(TabSheet1);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Layout(TabSheet1)->addWidget(Memo);

    m_handle->OnLog = [this](const QString& linha) { Memo->appendPlainText(linha); };
    // The change log belongs to the shell: every imported requisition is
    // written to it, whether or not its table is among the logged ones.
    m_handle->GravaLog = [](TRm& rm) {
        LogKovaHandle()->Grava(rm.GetInternalDataSet(), 1, true, QStringLiteral("RM"));
    };
    PerguntaFinalidade = [] {
        return InputBoxText(QStringLiteral("FINALIDADE"),
                            QStringLiteral("Informe o código de finalidade da(s) RMS. Pressione CANCELAR para "
                                           "manter o padrão"),
                            QStringLiteral("1"));
    };
}

TFrmImportacaoRmExcelNNF::~TFrmImportacaoRmExcelNNF() = default;

void TFrmImportacaoRmExcelNNF::Executa()
{
    TFrmImportacaoRmExcelNNF wizard(KxMainWindow());
    wizard.CreateForm();
    KxExecModal(&wizard);
}

void TFrmImportacaoRmExcelNNF::EscolheArquivo()
{
    const QString arquivo =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Planilhas (*.xlsx *.csv)"));
    if (!arquivo.isEmpty())
        EdtArquivo->setText(arquivo);
}

bool TFrmImportacaoRmExcelNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == TbDadosTemp && EdtArquivo->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Selecione a Planilha Excel"));
        return false;
    }
    return true;
}

void TFrmImportacaoRmExcelNNF::PaginaExibida(QWidget* sheet)
{
    try {
        if (sheet == TbDadosTemp && PaginaAnterior() == tsBegin) {
            const QString arquivo = EdtArquivo->text().trimmed();
            if (arquivo.isEmpty())
                return;
            if (!m_handle->Carregada(arquivo))
                m_handle->Finalidade = TImportaRmExcelHandle::FinalidadeDe(PerguntaFinalidade ? PerguntaFinalidade()
                                                                                              : QString());
            m_handle->CarregaPlanilha(arquivo, m_dsTemp);
            dbgDados->Rebind();
            dbgDados->RebuildColumns();
        } else if (sheet == TabSheet1 && PaginaAnterior() == TbDadosTemp) {
            // Built: going back would only build them again.
            DesabilitaBotoes({bwVoltar, bwAvancar});
            m_handle->GeraRMs();
            AtualizaBotoes();
        }
    } catch (...) {
        KxShowError(std::current_exception());
    }
}
