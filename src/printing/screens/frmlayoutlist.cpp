#include "frmlayoutlist.h"

#include "arquivotroca.h"
#include "frmlayoutwizard.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "layoutdesignerhooks.h"
#include "layoutsxmldao.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "xmllayout.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace frmlayoutlist {

const QString kFiltro = QStringLiteral("Layout Impressão (*.lpr)");

} // namespace frmlayoutlist

TFrmLayoutList::TFrmLayoutList(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("FrmLayoutList"));
    SetCaption(QStringLiteral("Layouts de Impressão"));
    resize(720, 440);
    auto* layout = new QHBoxLayout(this);
    pnlLista = new QWidget(this);
    pnlLista->setObjectName(QStringLiteral("pnlLista"));
    auto* listaLayout = new QVBoxLayout(pnlLista);
    listaLayout->setContentsMargins(0, 0, 0, 0);
    m_lista = new TLookUpForm(pnlLista);
    m_lista->setObjectName(QStringLiteral("LookUpLayouts"));
    m_lista->SetConnection(TKxConnection::GetDefault());
    m_lista->SetSQL({QStringLiteral("SELECT l.nome as \"Descricao\","), QStringLiteral("tl.descricao as \"Grupo\","),
                     QStringLiteral("l.pk_layoutsxml,"), QStringLiteral("l.xml"), QStringLiteral("FROM layoutsxml l"),
                     QStringLiteral("INNER JOIN"),
                     QStringLiteral("tipolayoutxml tl ON (tl.pk_tipolayoutxml=l.fk_tipolayoutxml)"),
                     QStringLiteral("ORDER BY tl.descricao")});
    m_lista->DefaultField = QStringLiteral("DESCRICAO");
    m_lista->ReturnFromField = QStringLiteral("PK_LAYOUTSXML");
    m_lista->VisibleColumns = QStringLiteral("Descricao,Grupo");
    m_lista->AgregateForm = true;
    m_lista->ShowButtons = false;
    m_lista->SetShowFilters(false);
    m_lista->ShowNavigator = false;
    m_lista->AutoExec = true;
    layout->addWidget(pnlLista, 1);

    auto* botoes = new QVBoxLayout;
    auto botao = [this, botoes](const char* name, const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumWidth(100);
        botoes->addWidget(button);
        return button;
    };
    btnAdicionar = botao("btnAdicionar", QStringLiteral("Adicionar..."));
    btnEditar = botao("btnEditar", QStringLiteral("Editar..."));
    btnExcluir = botao("btnExcluir", QStringLiteral("Excluir..."));
    btnImportar = botao("btnImportar", QStringLiteral("Importar..."));
    btnExportar = botao("btnExportar", QStringLiteral("Exportar..."));
    botoes->addStretch(1);
    btnFechar = botao("btnFechar", QStringLiteral("Fechar"));
    layout->addLayout(botoes);

    connect(btnAdicionar, &QPushButton::clicked, this, [this] { Executa([this] { Adicionar(); }); });
    connect(btnEditar, &QPushButton::clicked, this, [this] { Executa([this] { Editar(); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { Executa([this] { Excluir(); }); });
    connect(btnImportar, &QPushButton::clicked, this, [this] { Executa([this] { Importar(); }); });
    connect(btnExportar, &QPushButton::clicked, this, [this] { Executa([this] { Exportar(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QWidget::close);
}

TFrmLayoutList::~TFrmLayoutList() = default;

void TFrmLayoutList::Executa(const std::function<void()>& action)
{
    KxProtege([&] {
        action();
    });
}

void TFrmLayoutList::FormShow()
{
    const bool primeira = PrimeiraExibicao();
    TFormPadraoGeral::FormShow();
    if (primeira)
        Executa([this] { m_lista->Execute(); });
}

QString TFrmLayoutList::ChaveSelecionada() const
{
    return m_lista->GetFieldValue(QStringLiteral("PK_LAYOUTSXML"));
}

void TFrmLayoutList::AtualizaLista()
{
    if (m_lista->Form())
        m_lista->Form()->Search();
}

QString TFrmLayoutList::PedeNome(const QString& inicial) const
{
    return layoutdesigner::Hooks().PedeTexto(QStringLiteral("Novo Layout"), QStringLiteral("Digite o nome do layout"),
                                             inicial, nullptr);
}

void TFrmLayoutList::Adicionar()
{
    const QString nome = PedeNome(QString());
    if (nome.isEmpty())
        return;
    TLayoutsXMLDAO::Adiciona(nome);
    AtualizaLista();
}

void TFrmLayoutList::Editar()
{
    const QString chave = ChaveSelecionada();
    if (chave.isEmpty())
        throw EKxError(QStringLiteral("-Selecione um layout."));
    TXMLLayout layout;
    layout.LoadFromXML(TLayoutsXMLDAO::XML(chave));
    TFrmLayoutWizard wizard(this);
    wizard.SetLayout(&layout);
    wizard.CreateForm();
    if (layoutdesigner::Hooks().ExecutaModal(&wizard) != QDialog::Accepted)
        return;
    TLayoutsXMLDAO::GravaXML(chave, layout.SaveToXML());
    AtualizaLista();
}

void TFrmLayoutList::Excluir()
{
    const QString chave = ChaveSelecionada();
    if (chave.isEmpty())
        throw EKxError(QStringLiteral("-Selecione um layout."));
    TLayoutsXMLDAO::Exclui(chave);
    AtualizaLista();
}

void TFrmLayoutList::Importar()
{
    const QString arquivo = layoutdesigner::Hooks().AbreArquivo(this, frmlayoutlist::kFiltro);
    if (arquivo.isEmpty())
        return;
    const QString xml = arquivotroca::Le(arquivo);
    // Read before the name is asked: a file that is no layout is refused at once.
    TXMLLayout teste;
    teste.LoadFromXML(xml);
    const QString nome = PedeNome(teste.Text().isEmpty() ? QFileInfo(arquivo).completeBaseName() : teste.Text());
    if (nome.isEmpty())
        return;
    TLayoutsXMLDAO::Adiciona(nome, xml);
    AtualizaLista();
}

void TFrmLayoutList::Exportar()
{
    const QString chave = ChaveSelecionada();
    if (chave.isEmpty())
        throw EKxError(QStringLiteral("-Selecione um layout."));
    const QString arquivo = layoutdesigner::Hooks().SalvaArquivo(this, frmlayoutlist::kFiltro, chave, QStringLiteral("lpr"));
    if (arquivo.isEmpty())
        return;
    if (QFileInfo::exists(arquivo) && Pergunta(QStringLiteral("Arquivo já existe, sobrepor?")) != IDYES)
        return;
    arquivotroca::Grava(arquivo, TLayoutsXMLDAO::XML(chave));
}
