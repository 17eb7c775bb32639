#include "frmvisualizarelatorio.h"

#include "kxmessages.h"
#include "kxprotege.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TFrmVisualizaRelatorio::TFrmVisualizaRelatorio(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmVisualizaRelatorio"));
    setWindowTitle(QStringLiteral("Pré-visualização do relatório"));
    auto* barra = new QHBoxLayout;
    m_anterior = new QPushButton(QStringLiteral("< &Anterior"), this);
    m_proxima = new QPushButton(QStringLiteral("&Próxima >"), this);
    m_posicao = new QLabel(this);
    m_imprime = new QPushButton(QStringLiteral("&Imprimir"), this);
    m_salva = new QPushButton(QStringLiteral("&Salvar PDF"), this);
    m_anterior->setObjectName(QStringLiteral("btnAnterior"));
    m_proxima->setObjectName(QStringLiteral("btnProxima"));
    m_imprime->setObjectName(QStringLiteral("btnImprimir"));
    m_salva->setObjectName(QStringLiteral("btnSalvarPDF"));
    barra->addWidget(m_anterior);
    barra->addWidget(m_proxima);
    barra->addWidget(m_posicao);
    barra->addStretch();
    barra->addWidget(m_imprime);
    barra->addWidget(m_salva);

    m_area = new QScrollArea(this);
    m_area->setAlignment(Qt::AlignHCenter);
    m_area->setBackgroundRole(QPalette::Dark);
    m_imagem = new QLabel;
    m_area->setWidget(m_imagem);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(m_area, 1);

    connect(m_anterior, &QPushButton::clicked, this, [this] { MostraFolha(m_folha - 1); });
    connect(m_proxima, &QPushButton::clicked, this, [this] { MostraFolha(m_folha + 1); });
    connect(m_imprime, &QPushButton::clicked, this, &TFrmVisualizaRelatorio::ImprimeClick);
    connect(m_salva, &QPushButton::clicked, this, &TFrmVisualizaRelatorio::SalvaClick);
    resize(900, 700);
    Atualiza();
}

void TFrmVisualizaRelatorio::SetDocumento(const TRelatorioDocumento& documento)
{
    m_documento = documento;
    if (!documento.Titulo.isEmpty())
        setWindowTitle(QStringLiteral("Pré-visualização do relatório - ") + documento.Titulo);
    m_folha = 0;
    Atualiza();
}

void TFrmVisualizaRelatorio::MostraFolha(int folha)
{
    if (folha < 0 || folha >= m_documento.FolhaCount())
        return;
    m_folha = folha;
    Atualiza();
}

void TFrmVisualizaRelatorio::Atualiza()
{
    const int total = m_documento.FolhaCount();
    m_anterior->setEnabled(m_folha > 0);
    m_proxima->setEnabled(m_folha + 1 < total);
    m_imprime->setEnabled(total > 0);
    m_salva->setEnabled(total > 0);
    m_posicao->setText(total > 0 ? QStringLiteral("Página %1 de %2").arg(m_folha + 1).arg(total) : QString());
    if (total == 0) {
        m_imagem->clear();
        return;
    }
    m_imagem->setPixmap(QPixmap::fromImage(m_documento.Imagem(m_folha, m_dpi)));
    m_imagem->adjustSize();
}

void TFrmVisualizaRelatorio::Imprime(QPrinter* printer) const
{
    // Places are the sheet's own: the printer's margins must not move them.
    printer->setFullPage(true);
    printer->setDocName(m_documento.Titulo);
    m_documento.Desenha(printer);
}

void TFrmVisualizaRelatorio::SalvaPDF(const QString& fileName) const
{
    m_documento.GeraPDF(fileName);
}

bool TFrmVisualizaRelatorio::ImprimeComDialogo(const TRelatorioDocumento& documento, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialogo(&printer, parent);
    dialogo.setWindowTitle(QStringLiteral("Opções"));
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    printer.setFullPage(true);
    printer.setDocName(documento.Titulo);
    documento.Desenha(&printer);
    return true;
}

void TFrmVisualizaRelatorio::ImprimeClick()
{
    KxProtege([&] {
        ImprimeComDialogo(m_documento, this);
    });
}

void TFrmVisualizaRelatorio::SalvaClick()
{
    try {
        const QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar PDF"), QString(),
                                                             QStringLiteral("Arquivos PDF (*.pdf)"));
        if (arquivo.isEmpty())
            return;
        SalvaPDF(arquivo.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? arquivo
                                                                               : arquivo + QStringLiteral(".pdf"));
    } catch (...) {
        KxShowError(std::current_exception());
    }
}
