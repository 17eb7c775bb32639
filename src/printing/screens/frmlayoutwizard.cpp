#include "frmlayoutwizard.h"

#include "datasetgroup.h"
#include "frmdatagrouplist.h"
#include "frmlayoutedit.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "layoutdesignerhooks.h"
#include "xmllayout.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmLayoutWizard::TFrmLayoutWizard(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmLayoutWizard"));
    setWindowTitle(QStringLiteral("Assistente de Layouts de Impressão"));
    Label2->setText(QStringLiteral("O assistente de configuração de layouts de impressão irá ajudá-lo no processo de "
                                   "criar um layout. Pressione Avançar para continuar."));

    tsNome = Pagina(QStringLiteral("tsNome"), QStringLiteral("Nome do Layout"),
                    QStringLiteral("Digite um nome para este layout"));
    edNome = new QLineEdit(tsNome);
    edNome->setObjectName(QStringLiteral("edNome"));
    static_cast<QVBoxLayout*>(tsNome->layout())->insertWidget(1, edNome);

    tsDataSource = Pagina(QStringLiteral("tsDataSource"), QStringLiteral("Data Source"),
                          QStringLiteral("Escolha a fonte de dados"));
    cbDataSource = new QComboBox(tsDataSource);
    cbDataSource->setObjectName(QStringLiteral("cbDataSource"));
    btnEditarGrupos = new QPushButton(QStringLiteral("&Editar"), tsDataSource);
    btnEditarGrupos->setObjectName(QStringLiteral("btnEditarGrupos"));
    static_cast<QVBoxLayout*>(tsDataSource->layout())->insertWidget(1, cbDataSource);
    static_cast<QVBoxLayout*>(tsDataSource->layout())->insertWidget(2, btnEditarGrupos, 0, Qt::AlignLeft);

    tsLayoutEdit = Pagina(QStringLiteral("tsLayoutEdit"), QStringLiteral("Editar Layout"),
                          QStringLiteral("Clique no botão abaixo para editar o layout de impressão."));
    btnEditarLayout = new QPushButton(QStringLiteral("Editar Layout"), tsLayoutEdit);
    btnEditarLayout->setObjectName(QStringLiteral("btnEditarLayout"));
    static_cast<QVBoxLayout*>(tsLayoutEdit->layout())->insertWidget(1, btnEditarLayout, 0, Qt::AlignLeft);

    tsFinalizar = Pagina(QStringLiteral("tsFinalizar"), QStringLiteral("Finalização"),
                         QStringLiteral("Clique em Finalizar para gravar as alterações e fechar o assistente."));

    connect(edNome, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_layout && !m_preenchendo)
            m_layout->SetText(text);
    });
    connect(cbDataSource, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (m_layout && !m_preenchendo)
            m_layout->DataSetGroup = text;
    });
    connect(btnEditarGrupos, &QPushButton::clicked, this, [this] { Executa([this] { EditarGrupos(); }); });
    connect(btnEditarLayout, &QPushButton::clicked, this, [this] { Executa([this] { EditarLayout(); }); });
    // Finalizar ends the wizard with OK: the list writes the layout then.
    disconnect(btnFinish, nullptr, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, &QDialog::accept);
}

QWidget* TFrmLayoutWizard::Pagina(const QString& name, const QString& caption, const QString& text)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch(1);
    Pages->addTab(page, caption);
    return page;
}

void TFrmLayoutWizard::Executa(const std::function<void()>& action)
{
    KxProtege([&] {
        action();
    });
}

void TFrmLayoutWizard::SetLayout(TXMLLayout* layout)
{
    m_layout = layout;
    m_preenchendo = true;
    edNome->setText(layout ? layout->Text() : QString());
    m_preenchendo = false;
    PreencheGrupos();
}

void TFrmLayoutWizard::PreencheGrupos()
{
    QStringList nomes;
    TDataSetGroupManager::ListGroupNames(nomes);
    const QString atual = m_layout ? m_layout->DataSetGroup : QString();
    m_preenchendo = true;
    cbDataSource->clear();
    cbDataSource->addItems(nomes);
    cbDataSource->setCurrentIndex(nomes.indexOf(atual));
    m_preenchendo = false;
}

void TFrmLayoutWizard::EditarGrupos()
{
    TFrmDataGroupList lista(this);
    lista.CreateForm();
    layoutdesigner::Hooks().ExecutaModal(&lista);
    PreencheGrupos();
}

void TFrmLayoutWizard::EditarLayout()
{
    if (!m_layout)
        return;
    TFrmLayoutXMLEditor editor(this);
    editor.CreateForm();
    editor.Load(m_layout);
    layoutdesigner::Hooks().ExecutaModal(&editor);
}
