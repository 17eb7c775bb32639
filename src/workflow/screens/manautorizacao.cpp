#include "manautorizacao.h"

#include "autorizacaodoclist.h"
#include "autorizacaotelas.h"
#include "checkautorizacao.h"

#include "kxedit.h"
#include "kxmemo.h"
#include "kxmessages.h"
#include "kxrounding.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

TmanAutorizacao::TmanAutorizacao(QWidget* parent) : TGRFrmPadraoWizard(parent), m_totalAutorizado(0, 4)
{
    setObjectName(QStringLiteral("manAutorizacao"));
    setWindowTitle(QStringLiteral("Autorização"));
    resize(640, 560);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Autorização para Execução de Atividade"));
    Label2->hide();

    QGridLayout* layout = TAutorizacaoTelas::Cabecalho(tsBegin, QStringLiteral("Solicitada pelo Colaborador:"),
                                                       Atividade, TipoDoc, ColaboradorSol);
    QWidget* page = layout->parentWidget();
    layout->addWidget(ColaboradorSol, 1, 0, 1, 2);
    TAutorizacaoTelas::Documentos(
        layout, {QStringLiteral("Documento"), QStringLiteral("Valor/Qtd."), QStringLiteral("Informações Adicionais")},
        true, lvDocInfo, mmInfo, Comentarios);

    edValorTotal = TAutorizacaoTelas::EditLeitura(page, QStringLiteral("edValorTotal"), QStringLiteral("Valor Total Solicitado:"));
    edValorTotalAutorizado =
        TAutorizacaoTelas::EditLeitura(page, QStringLiteral("edValorTotalAutorizado"), QStringLiteral("Valor Total Autorizado:"));
    edValorTotal->setAlignment(Qt::AlignRight);
    edValorTotalAutorizado->setAlignment(Qt::AlignRight);
    layout->addWidget(edValorTotal, 3, 0);
    layout->addWidget(edValorTotalAutorizado, 3, 1);

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    lblEfetuada = new QLabel(QStringLiteral("Ok! Autorização foi efetuada."), TabSheet1);
    auto* done = new QVBoxLayout(TabSheet1);
    done->addWidget(lblEfetuada);
    done->addStretch(1);
    Pages->addTab(TabSheet1, QStringLiteral("Autorização Efetuada"));

    lvDocInfo->OnChange = [this](int row) { lvDocInfoChange(row); };
}

void TmanAutorizacao::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_resultado = false;
}

void TmanAutorizacao::Carrega()
{
    CreateForm();
    TCheckAutorizacao& checker = *m_checker;
    TAutorizacaoTelas::CarregaCabecalho(checker, Atividade, TipoDoc, Comentarios);
    lvDocInfo->clear();
    TAutorizacaoTelas::CarregaDocumentos(checker, lvDocInfo, QStringLiteral("Documentos não foram informados!"));
    ColaboradorSol->setText(TAutorizacaoTelas::NomeCooperador(checker.IdSolicitante()));
    edValorTotal->setText(FormatMoney(lvDocInfo->Total().ToDouble()));
    m_totalAutorizado = lvDocInfo->Total();
    edValorTotalAutorizado->setText(FormatMoney(m_totalAutorizado.ToDouble()));
}

void TmanAutorizacao::lvDocInfoChange(int row)
{
    if (row < 0)
        return;
    m_totalAutorizado = lvDocInfo->TotalMarcados();
    edValorTotalAutorizado->setText(FormatMoney(m_totalAutorizado.ToDouble()));
    mmInfo->setPlainText(lvDocInfo->InfoDoc(row));
}

bool TmanAutorizacao::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != TabSheet1)
        return true;
    // Granted here, before the page says so: a refusal (nothing kept, no
    // right to the activity, a value above the granter's own limit) leaves
    // him on the request.
    QList<qint64> mantidos;
    QString documentos;
    QString valores;
    for (int row = 0; row < lvDocInfo->Count(); ++row) {
        if (!lvDocInfo->Checked(row))
            continue;
        mantidos.append(lvDocInfo->IdDoc(row));
        documentos += QString::number(lvDocInfo->IdDoc(row)) + QLatin1Char(',');
        valores += lvDocInfo->Valor(row).ToString() + QLatin1Char(',');
    }
    try {
        m_checker->ConcedeAutorizacao(mantidos, Comentarios->toPlainText());
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    m_listaDocumentos = documentos;
    m_listaValores = valores;
    m_resultado = true;
    return true;
}

void TmanAutorizacao::PaginaExibida(QWidget* sheet)
{
    if (sheet == TabSheet1)
        DesabilitaBotoes({bwVoltar, bwCancelar});
}
