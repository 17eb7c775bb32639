#include "frmdatagrouplist.h"

#include "arquivotroca.h"
#include "dataloadersdao.h"
#include "datasetgroup.h"
#include "datasetgroupeditor.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "layoutdesignerhooks.h"
#include "lookupform.h"
#include "lookupfrm.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace frmdatagrouplist {

const QString kFiltro = QStringLiteral("Data Group (*.dgr)");

} // namespace frmdatagrouplist

TFrmDataGroupList::TFrmDataGroupList(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("FrmDataGroupList"));
    SetCaption(QStringLiteral("DataGroups"));
    resize(760, 480);
    auto* layout = new QHBoxLayout(this);
    pnlLista = new QWidget(this);
    pnlLista->setObjectName(QStringLiteral("pnlLista"));
    pnlLista->setMinimumSize(420, 260);
    auto* listaLayout = new QVBoxLayout(pnlLista);
    listaLayout->setContentsMargins(0, 0, 0, 0);
    m_lista = new TLookUpForm(pnlLista);
    m_lista->setObjectName(QStringLiteral("LookUpGrupos"));
    m_lista->SetConnection(TKxConnection::GetDefault());
    m_lista->SetSQL({QStringLiteral("select nome, XML"), QStringLiteral("  from dataloaders"),
                     QStringLiteral(" order by nome")});
    m_lista->ReturnFromField = QStringLiteral("Nome");
    m_lista->DefaultField = QStringLiteral("NOME");
    m_lista->VisibleColumns = QStringLiteral("NOME");
    m_lista->TitulosColunas = QStringLiteral("NOME\"Nome\"");
    m_lista->AgregateForm = true;
    m_lista->ShowButtons = false;
    m_lista->SetShowFilters(true);
    m_lista->ShowNavigator = true;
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
    btnExcluir = botao("btnExcluir", QStringLiteral("Excluir"));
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

TFrmDataGroupList::~TFrmDataGroupList() = default;

void TFrmDataGroupList::Executa(const std::function<void()>& action)
{
    KxProtege([&] {
        action();
    });
}

void TFrmDataGroupList::FormShow()
{
    const bool primeira = PrimeiraExibicao();
    TFormPadraoGeral::FormShow();
    if (primeira)
        Executa([this] { m_lista->Execute(); });
}

QString TFrmDataGroupList::NomeSelecionado() const
{
    return m_lista->GetFieldValue(QStringLiteral("NOME"));
}

void TFrmDataGroupList::AtualizaLista()
{
    if (m_lista->Form())
        m_lista->Form()->Search();
}

void TFrmDataGroupList::EditaGrupo(const QString& xml)
{
    TDataSetGroup group;
    if (!xml.isEmpty())
        group.FromXML(xml);
    TfrmDataSetGroupEditor editor(this);
    editor.SetConnection(TKxConnection::GetDefault());
    editor.SetGroup(&group);
    editor.CreateForm();
    if (layoutdesigner::Hooks().ExecutaModal(&editor) != QDialog::Accepted)
        return;
    TDataLoadersDAO::Grava(group);
    AtualizaLista();
}

void TFrmDataGroupList::Adicionar()
{
    EditaGrupo(QString());
}

void TFrmDataGroupList::Editar()
{
    const QString nome = NomeSelecionado();
    if (nome.isEmpty())
        throw EKxError(QStringLiteral("-Selecione um grupo de dados."));
    EditaGrupo(TDataLoadersDAO::XML(nome));
}

void TFrmDataGroupList::Excluir()
{
    const QString nome = NomeSelecionado();
    if (nome.isEmpty())
        throw EKxError(QStringLiteral("-Selecione um grupo de dados."));
    if (Pergunta(QStringLiteral("Confirma a exclusão?")) != IDYES)
        return;
    TDataLoadersDAO::Exclui(nome);
    AtualizaLista();
}

void TFrmDataGroupList::Importar()
{
    const QString arquivo = layoutdesigner::Hooks().AbreArquivo(this, frmdatagrouplist::kFiltro);
    if (arquivo.isEmpty())
        return;
    const QString xml = arquivotroca::Le(arquivo);
    TDataSetGroup teste;
    teste.FromXML(xml);  // a file that is no group stops here
    EditaGrupo(xml);
}

void TFrmDataGroupList::Exportar()
{
    const QString nome = NomeSelecionado();
    if (nome.isEmpty())
        throw EKxError(QStringLiteral("-Selecione um grupo de dados."));
    const QString arquivo = layoutdesigner::Hooks().SalvaArquivo(this, frmdatagrouplist::kFiltro, nome, QStringLiteral("dgr"));
    if (arquivo.isEmpty())
        return;
    if (QFileInfo::exists(arquivo) && Pergunta(QStringLiteral("Arquivo já existe, sobrepor?")) != IDYES)
        return;
    arquivotroca::Grava(arquivo, TDataLoadersDAO::XML(nome));
}
