/*
 * A print options dialog that picks the report's output format and, for file formats, an output
 * file name. The chosen mode and name are held in `m_printMode` and `m_fileName`. `ShowValues`
 * copies them into the widgets whenever they are set and each time the dialog is shown. `Confirma`
 * copies the widgets back into them only on OK, so Cancel leaves the stored values as they were.
 * Each format's radio button id is the print mode's integer value, so the widgets and the enum
 * convert directly into each other.
 */
#include "grfrmparamopc.h"

#include "formlauncher.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TGRFrmParamOpc::TGRFrmParamOpc(QWidget* parent)
    : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("TGRFrmParamOpc"));
    setWindowTitle(QStringLiteral("Opções de impressão"));
    resize(400, 200);

    auto* layout = new QVBoxLayout(ClientArea());
    rgFormato = new QGroupBox(QStringLiteral("Formato do relatório:"), ClientArea());
    rgFormato->setObjectName(QStringLiteral("rgFormato"));
    // The group's button ids are what `ShowValues`, `FormatChanged`, `FileFilter` and `Confirma`
    // read, instead of the radio buttons themselves.
    grpFormato = new QButtonGroup(this);
    auto* itens = new QVBoxLayout(rgFormato);
    const QStringList captions = {QStringLiteral("Preview (default)"), QStringLiteral("Página WEB - HTML"),
                                  QStringLiteral("Imagem JPEG")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QRadioButton(captions.at(i), rgFormato);
        // The id is the caption's index, so the order of `captions` must match the
        // `TGRReportPrintMode` values: preview, then HTML, then JPEG.
        grpFormato->addButton(item, i);
        itens->addWidget(item);
    }
    layout->addWidget(rgFormato);

    auto* arquivo = new QHBoxLayout;
    lblArquivo = new QLabel(QStringLiteral("Arquivo:"), ClientArea());
    edtArquivo = new QLineEdit(ClientArea());
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    lblArquivo->setBuddy(edtArquivo);
    btnArquivo = new QToolButton(ClientArea());
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    btnArquivo->setText(QStringLiteral("..."));
    arquivo->addWidget(lblArquivo);
    arquivo->addWidget(edtArquivo, 1);
    arquivo->addWidget(btnArquivo);
    layout->addLayout(arquivo);
    layout->addStretch(1);

    // OK and Cancel go into the base form's top panel, which already has a layout to add them to.
    btnOk = new QPushButton(QStringLiteral("&OK"), pnlTop);
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), pnlTop);
    pnlTop->layout()->addWidget(btnOk);
    pnlTop->layout()->addWidget(btnCancelar);

    connect(grpFormato, &QButtonGroup::idClicked, this, [this](int) { FormatChanged(); });
    connect(btnArquivo, &QToolButton::clicked, this, &TGRFrmParamOpc::BrowseClick);
    connect(btnOk, &QPushButton::clicked, this, &TGRFrmParamOpc::Confirma);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Puts the default mode and empty name on screen and sets whether the file widgets are
    // enabled, before any setter is called.
    ShowValues();
}

void TGRFrmParamOpc::SetPrintMode(TGRReportPrintMode value)
{
    m_printMode = value;
    ShowValues();
}

void TGRFrmParamOpc::SetFileName(const QString& value)
{
    m_fileName = value;
    ShowValues();
}

void TGRFrmParamOpc::showEvent(QShowEvent* event)
{
    // Edits left over from an earlier cancelled showing are replaced by the stored values, because
    // only `Confirma` writes them back.
    ShowValues();
    TGRFrmPadrao::showEvent(event);
}

void TGRFrmParamOpc::ShowValues()
{
    edtArquivo->setText(m_fileName);
    // If the mode has no matching button, the earlier check stays and the file widgets follow that
    // check.
    if (QAbstractButton* item = grpFormato->button(int(m_printMode)))
        item->setChecked(true);
    // Called directly because `setChecked` does not emit `idClicked`, so the enabled state of the
    // file widgets would otherwise stay stale.
    FormatChanged();
}

void TGRFrmParamOpc::FormatChanged()
{
    const int format = grpFormato->checkedId();
    // `checkedId` is -1 while nothing is checked, which disables the file widgets just as the
    // preview mode does.
    const bool files = format == pmHTML || format == pmJPeg;
    edtArquivo->setEnabled(files);
    btnArquivo->setEnabled(files);
}

QString TGRFrmParamOpc::FileFilter() const
{
    switch (grpFormato->checkedId()) {
    case pmHTML:
        return QStringLiteral("Página Web (*.html *.HTML)");
    case pmJPeg:
        return QStringLiteral("Imagem JPEG (*.jpg *.JPG)");
    default:
        return QStringLiteral("Arquivos texto (*.txt *.TXT);;Todos os arquivos (*)");
    }
}

void TGRFrmParamOpc::BrowseClick()
{
    QFileDialog dialog(this, windowTitle());
    dialog.setObjectName(QStringLiteral("dlgSalvar"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(FileFilter());
    // The `TXT` suffix is added to any name typed without a suffix, whichever filter is active.
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    // Asks before overwriting: QFileDialog does unless told otherwise.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // A name already in the edit becomes the dialog's starting file.
    if (!edtArquivo->text().isEmpty())
        dialog.selectFile(edtArquivo->text());
    // A cancelled dialog, or one that returns no file, leaves the edit unchanged.
    if (KxExecModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    edtArquivo->setText(dialog.selectedFiles().constFirst());
}

void TGRFrmParamOpc::Confirma()
{
    m_fileName = edtArquivo->text();
    const int format = grpFormato->checkedId();
    // With no button checked, -1 would be an invalid mode, so it falls back to `pmGraphic`.
    m_printMode = format < 0 ? pmGraphic : TGRReportPrintMode(format);
    accept();
}
