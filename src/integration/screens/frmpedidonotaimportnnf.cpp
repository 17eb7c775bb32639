/*
 * Builds a three-page wizard that takes a folder and an EDI layout. When the user enters the
 * critique page, it reads every file in the folder into a note buffer, generates the notes and
 * lists the buffer's critique entries in a grid. The chosen layout lives in a one-row, one-field
 * client dataset, m_temp, and the layout lookup is bound to it through m_dsTemp. SetLayout and
 * LayoutEscolhido read and write that row, so FormCreate must run before either, because it
 * creates the field and appends the row. PodeAvancar guards the step into the critique page, and
 * PaginaExibida runs Importa only when arriving from the first page.
 */
#include "frmpedidonotaimportnnf.h"

#include "pedidonotaimporthandle.h"

#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

TFrmPedidoNotaImportNNF::TFrmPedidoNotaImportNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_buffer(std::make_unique<TPedidoNotaBufferHandle>())
    , m_temp(std::make_unique<TKxClientDataSet>())
{
    using namespace wizardpaginas;
    setObjectName(QStringLiteral("FrmPedidoNotaImportNNF"));
    setWindowTitle(QStringLiteral("Importação de Pedidos / Notas"));
    resize(720, 500);
    m_dsTemp = new TKxDataSource(this);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Parâmetros Importação"));
    Label2->setText(QStringLiteral("Informe os parâmetros para importação de Pedidos / Notas Fiscais para o Kova."));

    auto* arquivo = new QGroupBox(QStringLiteral(" Arquivo Texto "), tsBegin);
    auto* linha = new QHBoxLayout(arquivo);
    linha->addWidget(new QLabel(QStringLiteral("Arquivo"), arquivo));
    edtArquivo = new QLineEdit(arquivo);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    edtArquivo->setReadOnly(true);
    btnArquivo = new QToolButton(arquivo);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    btnArquivo->setText(QStringLiteral("..."));
    linha->addWidget(edtArquivo, 1);
    linha->addWidget(btnArquivo);
    Layout(tsBegin)->addWidget(arquivo);
    connect(btnArquivo, &QToolButton::clicked, this, [this] {
        // The button asks for a directory, not a file. The dialog starts at the current text, and
        // a cancelled dialog returns an empty string, which leaves the previous folder unchanged.
        const QString pasta = QFileDialog::getExistingDirectory(this, QStringLiteral("Arquivo"), edtArquivo->text());
        if (!pasta.isEmpty())
            edtArquivo->setText(pasta);
    });

    auto* grupoLayout = new QGroupBox(QStringLiteral(" Layout "), tsBegin);
    auto* linhaLayout = new QHBoxLayout(grupoLayout);
    // Searches AllEdiLayout and stores pk_ediLayout. Its data binding is set in FormCreate, once
    // m_temp has its field.
    lcLayout = new TKxLocateCode(grupoLayout);
    lcLayout->setObjectName(QStringLiteral("lcLayout"));
    lcLayout->SetCaption(QStringLiteral("Layout"));
    lcLayout->LocateTable = QStringLiteral("AllEdiLayout");
    lcLayout->SetLocateKeyField(QStringLiteral("pk_ediLayout"));
    lcLayout->SetLocateSearchFields(QStringLiteral("descricao"));
    lcLayout->SetLocateDisplayField(QStringLiteral("descricao"));
    linhaLayout->addWidget(lcLayout);
    Layout(tsBegin)->addWidget(grupoLayout);
    Layout(tsBegin)->addStretch();

    tsCriticas = NovaPagina(Pages, QStringLiteral("Críticas do Arquivo"), "tsCriticas");
    // Importa fills one row per critique entry with the note number, the field and the message.
    // The grid is read-only.
    grdCritica = new QTableWidget(0, 3, tsCriticas);
    grdCritica->setObjectName(QStringLiteral("grdCritica"));
    grdCritica->setHorizontalHeaderLabels({QStringLiteral("Número Nota"), QStringLiteral("Campo"), QStringLiteral("Mensagem")});
    grdCritica->horizontalHeader()->setStretchLastSection(true);
    grdCritica->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Layout(tsCriticas)->addWidget(grdCritica);

    tsConcluido = NovaPagina(Pages, QStringLiteral("Concluído"), "tsConcluido");
    Layout(tsConcluido)->addWidget(new QLabel(QStringLiteral("Processo de importação concluído."), tsConcluido));
    Layout(tsConcluido)->addStretch();
}

TFrmPedidoNotaImportNNF::~TFrmPedidoNotaImportNNF() = default;

void TFrmPedidoNotaImportNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    TKxFieldDef campo;
    campo.Name = QStringLiteral("pk_layout");
    campo.DataType = ftInteger;
    // A single integer field, pk_layout. CreateDataSet builds the table and Append leaves one row
    // in insert state, so the lookup has a record to write into at once.
    m_temp->FieldDefs().append(campo);
    m_temp->CreateDataSet();
    m_temp->Append();
    m_dsTemp->SetDataSet(m_temp.get());
    lcLayout->SetDataSource(m_dsTemp);
    lcLayout->SetDataField(QStringLiteral("pk_layout"));
    // The page order is begin, critique, concluded. PodeAvancar and PaginaExibida compare against
    // these same page widgets.
    SetPaginas({tsBegin, tsCriticas, tsConcluido});
}

void TFrmPedidoNotaImportNNF::SetLayout(qint64 layout)
{
    // Edit is called only when the row is not already editing or inserting. Right after FormCreate
    // the row is still in insert state from Append, so no Edit happens then.
    if (m_temp->State() != dsEdit && m_temp->State() != dsInsert)
        m_temp->Edit();
    m_temp->FieldByName(QStringLiteral("pk_layout"))->SetAsInteger(layout);
}

qint64 TFrmPedidoNotaImportNNF::LayoutEscolhido() const
{
    const TKxField* campo = m_temp->FieldByName(QStringLiteral("pk_layout"));
    // A null field, meaning no layout has been chosen yet, reads as 0, which PodeAvancar treats as
    // missing.
    return campo->IsNull() ? 0 : campo->AsInteger();
}

bool TFrmPedidoNotaImportNNF::PodeAvancar(QWidget* nextPage)
{
    // Only the step into the critique page is checked; every other move is allowed.
    if (nextPage != tsCriticas)
        return true;
    // A folder that is empty or only whitespace blocks the step without a message, and so does a
    // layout key of 0 or less.
    if (edtArquivo->text().trimmed().isEmpty())
        return false;
    return LayoutEscolhido() > 0;
}

void TFrmPedidoNotaImportNNF::PaginaExibida(QWidget* sheet)
{
    // Import runs only on the step forward from the first page, so coming back to the critique
    // page from the concluded page does not import again.
    if (sheet != tsCriticas || PaginaAnterior() != tsBegin)
        return;
    KxProtege([this] { Importa(); });
}

void TFrmPedidoNotaImportNNF::Importa()
{
    // The grid and the buffer are cleared first, so going back to the first page and forward again
    // does not add to the previous results.
    grdCritica->setRowCount(0);
    m_buffer->Limpa();
    // Each file that ArquivosDaPasta returns is read into the same buffer with the same layout.
    // GeraNotas runs once, after all files are read, so it sees the whole folder.
    for (const QString& arquivo : TPedidoNotaImportHandle::ArquivosDaPasta(edtArquivo->text()))
        TPedidoNotaImportHandle::ImportaArquivo(*m_buffer, arquivo, LayoutEscolhido());
    m_buffer->GeraNotas();
    const auto& critica = m_buffer->Critica();
    // The row count is set once from the critique size, then each row is filled. For example, two
    // critique entries become rows 0 and 1, with Nota, Campo and Mensagem in columns 0 to 2.
    grdCritica->setRowCount(int(critica.size()));
    for (int i = 0; i < critica.size(); ++i) {
        grdCritica->setItem(i, 0, new QTableWidgetItem(critica.at(i).Nota));
        grdCritica->setItem(i, 1, new QTableWidgetItem(critica.at(i).Campo));
        grdCritica->setItem(i, 2, new QTableWidgetItem(critica.at(i).Mensagem));
    }
}
