#include "fraselemp.h"

#include "dm.h"
#include "frmselempresa.h"

#include "formlauncher.h"
#include "frasel.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>

namespace fraselemp {

// clInfoBk, the colour of the fields that are shown and never typed into.
const QColor kInfoBk(0xFF, 0xFF, 0xE1);

} // namespace fraselemp

TfraSelEmp::TfraSelEmp(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fraSelEmp"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    outer->addWidget(GroupBox1);

    auto* layout = new QHBoxLayout(GroupBox1);
    btnSelEmp = new QToolButton(GroupBox1);
    btnSelEmp->setObjectName(QStringLiteral("btnSelEmp"));
    btnSelEmp->setText(QStringLiteral("..."));
    btnSelEmp->setToolTip(QStringLiteral("Selecionar empresas"));
    btnSelEmp->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(btnSelEmp);

    edEmp = new TKxEdit(GroupBox1);
    edEmp->setObjectName(QStringLiteral("edEmp"));
    edEmp->SetCaption(QStringLiteral("Empresas "));
    edEmp->SetCaptionPosition(lpLeft);
    edEmp->setFrame(false);
    edEmp->setReadOnly(true);
    QPalette palette = edEmp->palette();
    palette.setColor(QPalette::Base, fraselemp::kInfoBk);
    edEmp->setPalette(palette);
    // Room for the caption, which sits beside the edit outside the layout.
    layout->addSpacing(edEmp->fontMetrics().horizontalAdvance(edEmp->Caption()) + 8);
    layout->addWidget(edEmp, 1);
    edEmp->installEventFilter(this);

    connect(btnSelEmp, &QToolButton::clicked, this, [this] {
        KxProtege([&] {
            SelecionaEmpresas();
        });
    });
}

TfraSelEmp::~TfraSelEmp() = default;

bool TfraSelEmp::eventFilter(QObject* watched, QEvent* event)
{
    // The keys are chosen in the dialog only: the edit hands its focus on.
    if (watched == edEmp && event->type() == QEvent::FocusIn)
        btnSelEmp->setFocus(Qt::OtherFocusReason);
    return QWidget::eventFilter(watched, event);
}

QString TfraSelEmp::FormataChave(const QString& key)
{
    bool ok = false;
    const qint64 value = key.trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    const QString digits = QStringLiteral("%1").arg(qAbs(value), 4, 10, QLatin1Char('0'));
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

void TfraSelEmp::AtualizaTexto()
{
    QStringList texts;
    if (ListaEmpresas) {
        for (const QString& key : std::as_const(*ListaEmpresas)) {
            const QString formatted = FormataChave(key);
            texts << (formatted.isEmpty() ? key.trimmed() : formatted);
        }
    }
    edEmp->setText(texts.join(QStringLiteral(", ")));
}

void TfraSelEmp::SelecionaEmpresas()
{
    {
        TFrmSelEmpresa dialog(this);
        dialog.fraSel1->SelecaoUnica = SomenteUma;
        dialog.fraSel1->Bind(DM() ? DM()->qSelEmpresa() : nullptr, QStringLiteral("Nome"), QString(),
                             QStringLiteral("PK_Empresas"));
        dialog.fraSel1->Load();
        dialog.fraSel1->BindSelection(ListaEmpresas);
        dialog.CreateForm();
        KxExecModal(&dialog);
    }
    AtualizaTexto();
}
