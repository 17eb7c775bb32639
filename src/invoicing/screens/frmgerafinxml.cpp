#include "frmgerafinxml.h"

#include "gerafinxmlhandle.h"

#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace frmgerafinxml {

QString Cor(TGeraFinXmlHandle::TCor cor)
{
    switch (cor) {
    case TGeraFinXmlHandle::Erro:
        return QStringLiteral("red");
    case TGeraFinXmlHandle::Separador:
        return QStringLiteral("navy");
    default:
        return QStringLiteral("green");
    }
}

} // namespace frmgerafinxml

TFrmGeraFinXML::TFrmGeraFinXML(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_temp(std::make_unique<TKxClientDataSet>())
{
    using namespace wizardpaginas;
    setObjectName(QStringLiteral("FrmGeraFinXML"));
    setWindowTitle(QStringLiteral("Gerar Financeiro por XML de NF-e"));
    resize(760, 520);
    m_dsTemp = new TKxDataSource(this);
    Label2->setText(QStringLiteral("Este processo gera Títulos a Pagar ou a Receber a partir das duplicatas de "
                                   "arquivos XML de NF-e."));

    auto* tipo = new QGroupBox(QStringLiteral("Tipo"), tsBegin);
    rbPagar = new QRadioButton(QStringLiteral("Titulo a Pagar"), tipo);
    rbPagar->setObjectName(QStringLiteral("rbPagar"));
    rbReceber = new QRadioButton(QStringLiteral("Titulo a Receber"), tipo);
    rbReceber->setObjectName(QStringLiteral("rbReceber"));
    auto* tipos = new QHBoxLayout(tipo);
    tipos->addWidget(rbPagar);
    tipos->addWidget(rbReceber);
    tipos->addStretch();
    Layout(tsBegin)->addWidget(tipo);

    auto* arquivos = new QGroupBox(QStringLiteral("Arquivos"), tsBegin);
    lstArquivos = new QListWidget(arquivos);
    lstArquivos->setObjectName(QStringLiteral("lstArquivos"));
    btnArquivos = new QPushButton(QStringLiteral("Selecionar Arquivos..."), arquivos);
    btnArquivos->setObjectName(QStringLiteral("btnArquivos"));
    auto* lista = new QVBoxLayout(arquivos);
    lista->addWidget(lstArquivos);
    lista->addWidget(btnArquivos, 0, Qt::AlignLeft);
    Layout(tsBegin)->addWidget(arquivos, 1);
    connect(btnArquivos, &QPushButton::clicked, this, [this] {
        const QStringList nomes =
            QFileDialog::getOpenFileNames(this, QStringLiteral("Arquivos XML de NF-e"), QString(),
                                          QStringLiteral("XML (*.xml)"));
        if (!nomes.isEmpty())
            SetArquivos(nomes);
    });

    Fk_Aprop = new TKxLocateCode(tsBegin);
    Fk_Aprop->setObjectName(QStringLiteral("Fk_Aprop"));
    Fk_Aprop->SetCaption(QStringLiteral("Apropriação"));
    Fk_Aprop->LocateTable = QStringLiteral("FinApropFinan");
    Fk_Aprop->SetLocateKeyField(QStringLiteral("PK_ApropFinan"));
    Fk_Aprop->SetLocateSearchFields(QStringLiteral("Descricao"));
    Fk_Aprop->SetLocateDisplayField(QStringLiteral("Descricao"));
    Fk_Aprop->LocateListFields = QStringLiteral("Apelido");
    Layout(tsBegin)->addWidget(Fk_Aprop);

    tsProcessando = NovaPagina(Pages, QStringLiteral("Processando Arquivos..."), "tsProcessando");
    memLog = new QTextEdit(tsProcessando);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    Layout(tsProcessando)->addWidget(memLog);
}

TFrmGeraFinXML::~TFrmGeraFinXML() = default;

void TFrmGeraFinXML::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    TKxFieldDef campo;
    campo.Name = QStringLiteral("Fk_Aprop");
    campo.DataType = ftInteger;
    m_temp->FieldDefs().append(campo);
    m_temp->CreateDataSet();
    m_temp->Append();
    m_dsTemp->SetDataSet(m_temp.get());
    Fk_Aprop->SetDataSource(m_dsTemp);
    Fk_Aprop->SetDataField(QStringLiteral("Fk_Aprop"));
    SetPaginas({tsBegin, tsProcessando});
}

void TFrmGeraFinXML::SetArquivos(const QStringList& arquivos)
{
    lstArquivos->clear();
    for (const QString& arquivo : arquivos) {
        auto* item = new QListWidgetItem(QFileInfo(arquivo).fileName(), lstArquivos);
        item->setData(Qt::UserRole, arquivo);
        item->setToolTip(arquivo);
    }
}

QStringList TFrmGeraFinXML::Arquivos() const
{
    QStringList arquivos;
    for (int i = 0; i < lstArquivos->count(); ++i)
        arquivos << lstArquivos->item(i)->data(Qt::UserRole).toString();
    return arquivos;
}

void TFrmGeraFinXML::SetApropriacao(int apropriacao)
{
    if (m_temp->State() != dsEdit && m_temp->State() != dsInsert)
        m_temp->Edit();
    m_temp->FieldByName(QStringLiteral("Fk_Aprop"))->SetAsInteger(apropriacao);
}

void TFrmGeraFinXML::PaginaExibida(QWidget* sheet)
{
    if (sheet != tsProcessando)
        return;
    KxProtege([this] { Processa(); });
}

void TFrmGeraFinXML::Processa()
{
    if (!rbPagar->isChecked() && !rbReceber->isChecked()) {
        Mensagem(QStringLiteral("Escolha um tipo. <Pagar> / <Receber>"));
        return;
    }
    DesabilitaBotoes({bwVoltar, bwAvancar});
    memLog->clear();
    const auto escreve = [this](const QString& linha, TGeraFinXmlHandle::TCor cor) {
        memLog->append(QStringLiteral("<b><font color=\"%1\">%2</font></b>")
                           .arg(frmgerafinxml::Cor(cor), linha.toHtmlEscaped()));
    };
    TGeraFinXmlHandle handle(escreve, m_temp->FieldByName(QStringLiteral("Fk_Aprop"))->AsInteger());
    const int tipo = rbReceber->isChecked() ? TGeraFinXmlHandle::Receber : TGeraFinXmlHandle::Pagar;
    for (const QString& arquivo : Arquivos())
        handle.ImportaArquivo(arquivo, tipo);
    if (handle.Falhas() > 0)
        handle.LogErro(QStringLiteral("%1 falha(s) na importação; verifique as linhas em vermelho.").arg(handle.Falhas()));
    HabilitaBotoes({bwFinalizar});
}
