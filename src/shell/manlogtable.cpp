#include "manlogtable.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TmanLogTable::TmanLogTable(TKxDataSet* dataSet, const QString& panelText, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setWindowTitle(QStringLiteral("Log de Dados"));
    resize(560, 320);
    m_panel = new QLabel(panelText, this);
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setMinimumHeight(25);
    m_source = new TKxDataSource(this);
    m_source->SetDataSet(dataSet);
    m_grid = new TKxDbGrid(this);
    m_grid->SetColorTitle(QColor(166, 202, 240));   // sky blue
    m_grid->SetColorOdd(Qt::white);
    m_grid->SetColorPair(QColor(255, 255, 225));     // info colour
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->SetDataSource(m_source);
    m_fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    connect(m_fechar, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

std::function<int(TmanLogTable*)>& TmanLogTable::ModalRunner()
{
    static std::function<int(TmanLogTable*)> runner;
    return runner;
}

void TmanLogTable::MostraLog(TKxDataSet* dataSet, const QString& panelText)
{
    TmanLogTable viewer(dataSet, panelText);
    if (ModalRunner())
        ModalRunner()(&viewer);
    else
        viewer.exec();
}
