#include "frmmodeloetiquetannf.h"

#include "frmmodeloetiqueta.h"

#include "etiqueta.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmmodeloetiquetannf {

void ProtegidoModelo(const std::function<void()>& passo)
{
    KxProtege([&] {
        passo();
    });
}

}  // namespace frmmodeloetiquetannf

TFrmModeloEtiquetaNNF::TFrmModeloEtiquetaNNF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using frmmodeloetiquetannf::ProtegidoModelo;
    setObjectName(QStringLiteral("FrmModeloEtiquetaNNF"));
    setWindowTitle(QStringLiteral("Assistente de Cadastro de Modelos de Etiqueta"));
    resize(640, 480);
    m_ds = new TKxDataSource(this);
    tsModelos = new QWidget(Pages);
    tsModelos->setObjectName(QStringLiteral("tsModelos"));
    Pages->addTab(tsModelos, QStringLiteral("Modelos de Etiquetas"));
    auto* layout = new QVBoxLayout(tsModelos);
    grdModelos = new TKxDbGrid(tsModelos);
    grdModelos->setObjectName(QStringLiteral("grdModelos"));
    layout->addWidget(grdModelos);
    auto* botoes = new QHBoxLayout;
    btNovo = new QPushButton(QStringLiteral("&Novo"), tsModelos);
    btEditar = new QPushButton(QStringLiteral("&Editar"), tsModelos);
    btExcluir = new QPushButton(QStringLiteral("Ex&cluir"), tsModelos);
    btImportar = new QPushButton(QStringLiteral("&Importar"), tsModelos);
    btExportar = new QPushButton(QStringLiteral("E&xportar"), tsModelos);
    for (QPushButton* b : {btNovo, btEditar, btExcluir, btImportar, btExportar})
        botoes->addWidget(b);
    botoes->addStretch(1);
    layout->addLayout(botoes);
    SetPaginas({tsModelos});
    btnBack->hide();
    btnNext->hide();

    PerguntaNome = [] { return InputBoxText(QStringLiteral("Novo Modelo"), QStringLiteral("Digite o nome do Modelo"), {}); };
    ArquivoImportar = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Importar"), QString(), QStringLiteral("*.etq"));
    };
    ArquivoExportar = [this](const QString& proposto) {
        QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar"), proposto + QStringLiteral(".etq"),
                                                       QStringLiteral("*.etq"), nullptr,
                                                       QFileDialog::DontConfirmOverwrite);
        if (!arquivo.isEmpty() && QFileInfo(arquivo).suffix().isEmpty())
            arquivo += QStringLiteral(".etq");
        return arquivo;
    };
    Edita = [](const QString& chave, const QString& modo) { TfrmModeloEtiqueta::Edita(chave, modo); };

    connect(btNovo, &QPushButton::clicked, this, [this] { ProtegidoModelo([this] { btNovoClick(); }); });
    connect(btEditar, &QPushButton::clicked, this, [this] { ProtegidoModelo([this] { btEditarClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { ProtegidoModelo([this] { btExcluirClick(); }); });
    connect(btImportar, &QPushButton::clicked, this, [this] { ProtegidoModelo([this] { btImportarClick(); }); });
    connect(btExportar, &QPushButton::clicked, this, [this] { ProtegidoModelo([this] { btExportarClick(); }); });
}

TFrmModeloEtiquetaNNF::~TFrmModeloEtiquetaNNF()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmModeloEtiquetaNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_prefixo = TEtiqueta::Prefixo;
    AtualizaLista();
}

void TFrmModeloEtiquetaNNF::AtualizaLista()
{
    m_ds->SetDataSet(nullptr);
    m_lista = TEtiquetaFacade::ListConfigs(m_prefixo);
    m_ds->SetDataSet(m_lista.get());
    grdModelos->SetDataSource(m_ds);
    grdModelos->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Nome"), 400)};
    grdModelos->ColumnsChanged();
}

QString TFrmModeloEtiquetaNNF::Atual(const char* campo) const
{
    if (!m_lista || !m_lista->Active() || m_lista->IsEmpty())
        return QString();
    return m_lista->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

void TFrmModeloEtiquetaNNF::btNovoClick()
{
    const QString nome = PerguntaNome().trimmed();
    if (!nome.isEmpty()) {
        const QString chave = m_prefixo + nome.toUpper();
        // A new model never replaces a stored one with the defaults.
        if (TEtiquetaDAO::Modelos().contains(nome.toUpper(), Qt::CaseInsensitive)) {
            AtualizaLista();
            throw EKxError(QStringLiteral("-Já existe um modelo de etiqueta com o nome \"%1\".").arg(nome));
        }
        Edita(chave, QStringLiteral("NOVO"));
    }
    AtualizaLista();
}

void TFrmModeloEtiquetaNNF::btEditarClick()
{
    const QString chave = Atual("PK_CONFIG");
    if (chave.isEmpty())
        return;
    Edita(chave, QStringLiteral("EDITAR"));
    AtualizaLista();
}

void TFrmModeloEtiquetaNNF::btExcluirClick()
{
    const QString chave = Atual("PK_CONFIG");
    if (!chave.isEmpty())
        TEtiquetaFacade::DeleteConfig(chave);
    AtualizaLista();
}

void TFrmModeloEtiquetaNNF::btImportarClick()
{
    const QString arquivo = ArquivoImportar();
    if (arquivo.isEmpty())
        return;
    const QString nome = PerguntaNome().trimmed();
    if (nome.isEmpty())
        return;
    try {
        TEtiqueta(m_prefixo + nome).ImportFromFile(arquivo);
    } catch (...) {
        AtualizaLista();
        throw;
    }
    AtualizaLista();
}

void TFrmModeloEtiquetaNNF::btExportarClick()
{
    const QString nome = Atual("NOME");
    if (nome.isEmpty())
        return;
    const QString arquivo = ArquivoExportar(nome);
    if (arquivo.isEmpty())
        return;
    if (QFileInfo::exists(arquivo) && Pergunta(QStringLiteral("Arquivo já existe, sobrepor?")) != IDYES)
        return;
    TEtiqueta(m_prefixo + nome).ExportToFile(arquivo);
}
