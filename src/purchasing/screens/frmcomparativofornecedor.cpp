#include "frmcomparativofornecedor.h"

#include "abrearquivolocal.h"
#include "config.h"
#include "frmvisualizahtml.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TFrmComparativoFornecedor::TFrmComparativoFornecedor(const QString& arquivo, QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_arquivo(arquivo)
{
    setObjectName(QStringLiteral("FrmComparativoFornecedor"));
    setWindowTitle(QStringLiteral("Comparativo de Fornecedores."));
    btnCancFinish->setVisible(false);
    auto* layout = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!layout)
        layout = new QVBoxLayout(tsBegin);
    Browser = new QTextBrowser(tsBegin);
    Browser->setObjectName(QStringLiteral("Browser"));
    // The suppliers side by side keep their columns' width; the comparison scrolls sideways
    // and the window can be maximised, rather than crushing each column to a letter.
    Browser->setLineWrapMode(QTextEdit::NoWrap);
    LiberaTamanho(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    layout->addWidget(Browser, 1);
    m_noBrowser = GetConfigGeral() &&
                  GetConfigGeral()->GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1");
    btnImprimir = new QPushButton(m_noBrowser ? QStringLiteral("Carregar no Browser")
                                              : QStringLiteral("Imprimir Comparativo"),
                                  tsBegin);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    layout->addWidget(btnImprimir, 0, Qt::AlignRight);
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnImprimirClick();
        });
    });
    if (!m_arquivo.isEmpty())
        Browser->setSource(QUrl::fromLocalFile(m_arquivo));
}

TFrmComparativoFornecedor::~TFrmComparativoFornecedor() = default;

void TFrmComparativoFornecedor::Executa(const QString& arquivo)
{
    TFrmComparativoFornecedor form(arquivo);
    form.exec();
}

void TFrmComparativoFornecedor::btnImprimirClick()
{
    if (m_noBrowser)
        TAbreArquivoLocal::Abre(m_arquivo);
    else
        TFrmVisualizaHtml::PrintBrowser(Browser);
}
