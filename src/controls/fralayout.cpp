#include "fralayout.h"

#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "kxinputboxtext.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace fralayout {

constexpr int kCelulaX = TfraLayout::PixelsPerCol + 1;
constexpr int kCelulaY = TfraLayout::PixelsPerLine + 1;

int Inteiro(TGRXMLProp* prop, int padrao)
{
    if (!prop)
        return padrao;
    bool ok = false;
    const int valor = prop->Value().trimmed().toInt(&ok);
    return ok ? valor : padrao;
}

bool Logico(TGRXMLProp* prop)
{
    bool valor = false;
    return prop && TGRXMLProp::TextToBool(prop->Value(), &valor) && valor;
}

void Grava(TGRXMLReader& doc, const QString& caminho, const char* tipo, const QVariant& valor)
{
    doc.ForceProp(caminho)->SetTypedValue(QString::fromLatin1(tipo), valor);
}

} // namespace fralayout

// The page: the grid drawn as cells and the objects on it. A press picks an
// object (its lower-right cell resizes it), a drag moves it by whole cells.
class TGRReportDockPanel final : public QWidget {
public:
    explicit TGRReportDockPanel(TfraLayout* frame) : QWidget(frame), m_frame(frame)
    {
        setObjectName(QStringLiteral("PanelDock"));
        setFocusPolicy(Qt::ClickFocus);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

    void AjustaTamanho()
    {
        setFixedSize(m_frame->m_colunas * fralayout::kCelulaX + 2, m_frame->m_linhas * fralayout::kCelulaY + 2);
        update();
    }

    // The 1-based cell under a pixel.
    static QPoint Celula(const QPoint& pos)
    {
        return {qMax(0, pos.x() - 2) / fralayout::kCelulaX + 1, qMax(0, pos.y() - 2) / fralayout::kCelulaY + 1};
    }

    static QRect Retangulo(const TGRObjetoLayout& o)
    {
        return {(o.Coluna - 1) * fralayout::kCelulaX + 2, (o.Linha - 1) * fralayout::kCelulaY + 2,
                o.Colunas * fralayout::kCelulaX - 1, o.Linhas * fralayout::kCelulaY - 1};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QColor(200, 200, 200));
        for (int c = 0; c <= m_frame->m_colunas; ++c)
            p.drawLine(c * fralayout::kCelulaX + 1, 1, c * fralayout::kCelulaX + 1, height() - 1);
        for (int l = 0; l <= m_frame->m_linhas; ++l)
            p.drawLine(1, l * fralayout::kCelulaY + 1, width() - 1, l * fralayout::kCelulaY + 1);
        QFont fonte(QStringLiteral("Courier New"));
        fonte.setStyleHint(QFont::TypeWriter);
        fonte.setPixelSize(fralayout::kCelulaY - 4);
        p.setFont(fonte);
        for (int i = 0; i < m_frame->m_objetos.size(); ++i) {
            const TGRObjetoLayout& o = m_frame->m_objetos[i];
            const QRect r = Retangulo(o);
            p.fillRect(r, o.IsMacro ? QColor(255, 250, 205) : QColor(230, 240, 255));
            p.setPen(i == m_frame->m_selecionado ? QPen(Qt::blue, 2) : QPen(Qt::darkGray));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(Qt::black);
            const int alinhamento = o.Alinhamento == 1 ? Qt::AlignRight : o.Alinhamento == 2 ? Qt::AlignHCenter
                                                                                             : Qt::AlignLeft;
            p.drawText(r.adjusted(2, 0, -2, 0), alinhamento | Qt::AlignVCenter | Qt::TextWordWrap, o.Texto);
        }
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        const QPoint celula = Celula(e->position().toPoint());
        m_arrasto = Nenhum;
        for (int i = m_frame->m_objetos.size() - 1; i >= 0; --i) {
            const TGRObjetoLayout& o = m_frame->m_objetos[i];
            if (!Retangulo(o).contains(e->position().toPoint()))
                continue;
            m_frame->Seleciona(i);
            const bool canto = celula.x() == o.Coluna + o.Colunas - 1 && celula.y() == o.Linha + o.Linhas - 1 &&
                               (o.Colunas > 1 || o.Linhas > 1);
            m_arrasto = canto ? Tamanho : Posicao;
            m_deslocamento = QPoint(celula.x() - o.Coluna, celula.y() - o.Linha);
            return;
        }
        m_frame->Seleciona(-1);
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        const int i = m_frame->m_selecionado;
        if (m_arrasto == Nenhum || i < 0)
            return;
        const QPoint celula = Celula(e->position().toPoint());
        const TGRObjetoLayout& o = m_frame->m_objetos[i];
        if (m_arrasto == Posicao)
            m_frame->Move(i, celula.y() - m_deslocamento.y(), celula.x() - m_deslocamento.x());
        else
            m_frame->Redimensiona(i, celula.y() - o.Linha + 1, celula.x() - o.Coluna + 1);
    }

    void mouseReleaseEvent(QMouseEvent*) override { m_arrasto = Nenhum; }

    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        const int i = m_frame->m_selecionado;
        if (i < 0 || m_frame->m_objetos[i].IsMacro)
            return;
        const QString texto = InputBoxText(QStringLiteral("Texto"), QStringLiteral("Texto do objeto"),
                                           m_frame->m_objetos[i].Texto);
        if (!texto.isEmpty())
            m_frame->SetTexto(i, texto);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Delete && m_frame->m_selecionado >= 0) {
            m_frame->Remove(m_frame->m_selecionado);
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    enum TArrasto { Nenhum, Posicao, Tamanho };
    TfraLayout* m_frame;
    TArrasto m_arrasto = Nenhum;
    QPoint m_deslocamento;
};

TfraLayout::TfraLayout(QWidget* parent) : QFrame(parent), m_xmlId(TGRXMLReader::NewXMLGUID())
{
    setObjectName(QStringLiteral("fraLayout"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QHBoxLayout;
    const auto botao = [this, barra](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        barra->addWidget(b);
        return b;
    };
    btnTexto = botao("btnTexto", QStringLiteral("Texto"), QStringLiteral("Incluir texto"));
    btnMacro = botao("btnMacro", QStringLiteral("Macro"), QStringLiteral("Incluir macro"));
    btnMacro->setPopupMode(QToolButton::InstantPopup);
    btnMacro->setMenu(new QMenu(btnMacro));
    btnExcluir = botao("btnExcluir", QStringLiteral("Excluir"), QStringLiteral("Excluir o objeto selecionado"));
    barra->addStretch(1);
    v->addLayout(barra);
    auto* pagina = new TGRReportDockPanel(this);
    m_pagina = pagina;
    m_rolagem = new QScrollArea(this);
    m_rolagem->setWidget(m_pagina);
    m_rolagem->setWidgetResizable(false);
    m_rolagem->setMinimumSize(200, 120);
    v->addWidget(m_rolagem, 1);
    pagina->AjustaTamanho();

    connect(btnTexto, &QToolButton::clicked, this, [this] {
        AdicionaTexto(QStringLiteral("Texto"));
        Alterado();
    });
    connect(btnExcluir, &QToolButton::clicked, this, [this] {
        if (m_selecionado >= 0)
            Remove(m_selecionado);
    });
}

TfraLayout::~TfraLayout() = default;

void TfraLayout::AtualizaPagina()
{
    static_cast<TGRReportDockPanel*>(m_pagina)->AjustaTamanho();
}

void TfraLayout::Alterado()
{
    m_pagina->update();
    if (OnAlterado)
        OnAlterado();
}

void TfraLayout::SetLines(int linhas)
{
    m_linhas = qMax(1, linhas);
    for (TGRObjetoLayout& o : m_objetos)
        Ajusta(o);
    AtualizaPagina();
}

void TfraLayout::SetCols(int colunas)
{
    m_colunas = qMax(1, colunas);
    for (TGRObjetoLayout& o : m_objetos)
        Ajusta(o);
    AtualizaPagina();
}

void TfraLayout::SetMacros(const QStringList& macros)
{
    m_macros = macros;
    MontaMenuMacros();
}

void TfraLayout::MontaMenuMacros()
{
    QMenu* menu = btnMacro->menu();
    menu->clear();
    for (const QString& nome : m_macros) {
        menu->addAction(nome, this, [this, nome] {
            AdicionaMacro(nome);
            Alterado();
        });
    }
}

void TfraLayout::Ajusta(TGRObjetoLayout& o) const
{
    o.Linhas = qBound(1, o.Linhas, m_linhas);
    o.Colunas = qBound(1, o.Colunas, m_colunas);
    o.Linha = qBound(1, o.Linha, m_linhas - o.Linhas + 1);
    o.Coluna = qBound(1, o.Coluna, m_colunas - o.Colunas + 1);
}

int TfraLayout::Adiciona(const TGRObjetoLayout& objeto)
{
    m_objetos << objeto;
    Ajusta(m_objetos.last());
    m_selecionado = int(m_objetos.size()) - 1;
    m_pagina->update();
    return m_selecionado;
}

int TfraLayout::AdicionaTexto(const QString& texto, int linha, int coluna)
{
    TGRObjetoLayout o;
    o.Texto = texto;
    o.Linha = linha;
    o.Coluna = coluna;
    o.Colunas = qMax(1, int(texto.size()));
    return Adiciona(o);
}

int TfraLayout::AdicionaMacro(const QString& nome, int linha, int coluna)
{
    TGRObjetoLayout o;
    o.Texto = QLatin1Char('[') + nome + QLatin1Char(']');
    o.IsMacro = true;
    o.Linha = linha;
    o.Coluna = coluna;
    o.Colunas = int(o.Texto.size());
    return Adiciona(o);
}

void TfraLayout::Move(int indice, int linha, int coluna)
{
    if (indice < 0 || indice >= m_objetos.size())
        return;
    TGRObjetoLayout& o = m_objetos[indice];
    if (o.Linha == linha && o.Coluna == coluna)
        return;
    o.Linha = linha;
    o.Coluna = coluna;
    Ajusta(o);
    Alterado();
}

void TfraLayout::Redimensiona(int indice, int linhas, int colunas)
{
    if (indice < 0 || indice >= m_objetos.size())
        return;
    TGRObjetoLayout& o = m_objetos[indice];
    // Grows only as far as the grid's edge.
    o.Linhas = qBound(1, linhas, m_linhas - o.Linha + 1);
    o.Colunas = qBound(1, colunas, m_colunas - o.Coluna + 1);
    Alterado();
}

void TfraLayout::Remove(int indice)
{
    if (indice < 0 || indice >= m_objetos.size())
        return;
    m_objetos.remove(indice);
    m_selecionado = -1;
    Alterado();
}

void TfraLayout::SetTexto(int indice, const QString& texto)
{
    if (indice < 0 || indice >= m_objetos.size())
        return;
    m_objetos[indice].Texto = texto;
    Alterado();
}

void TfraLayout::Seleciona(int indice)
{
    m_selecionado = indice >= 0 && indice < m_objetos.size() ? indice : -1;
    m_pagina->update();
}

QString TfraLayout::GetXML()
{
    using namespace fralayout;
    TGRXMLReader doc;
    doc.SetActive(true);
    if (!m_texto.trimmed().isEmpty())
        doc.SetXMLText(m_texto);
    // The model's own entries are written again; the host's stay.
    if (TGRXMLProp* objetos = doc.FindProp(QStringLiteral("Objects")))
        objetos->Children()->ReleaseAll();
    Grava(doc, QStringLiteral("XML_ID"), "String", m_xmlId);
    Grava(doc, QStringLiteral("Page.Size.Width"), "Integer", m_pagina->width());
    Grava(doc, QStringLiteral("Page.Size.Height"), "Integer", m_pagina->height());
    Grava(doc, QStringLiteral("Page.Grid.Lines"), "Integer", m_linhas);
    Grava(doc, QStringLiteral("Page.Grid.Column"), "Integer", m_colunas);
    Grava(doc, QStringLiteral("Page.Grid.PixelsPerLine"), "Integer", PixelsPerLine);
    Grava(doc, QStringLiteral("Page.Grid.PixelsPerCol"), "Integer", PixelsPerCol);
    Grava(doc, QStringLiteral("Page.Grid.LinesPerInch"), "Integer", 6);
    Grava(doc, QStringLiteral("Objects.Count"), "Integer", int(m_objetos.size()));
    for (int n = 0; n < m_objetos.size(); ++n) {
        const TGRObjetoLayout& o = m_objetos[n];
        const QString base = QStringLiteral("Objects.Object%1.").arg(n);
        Grava(doc, base + QStringLiteral("Class"), "String", QStringLiteral("TGRReportLabelPnl"));
        Grava(doc, base + QStringLiteral("Position.Line"), "Integer", o.Linha);
        Grava(doc, base + QStringLiteral("Position.Column"), "Integer", o.Coluna);
        Grava(doc, base + QStringLiteral("Size.Lines"), "Integer", o.Linhas);
        Grava(doc, base + QStringLiteral("Size.Columns"), "Integer", o.Colunas);
        Grava(doc, base + QStringLiteral("AllowMove"), "Boolean", true);
        Grava(doc, base + QStringLiteral("Color"), "String", QStringLiteral("clBtnFace"));
        Grava(doc, base + QStringLiteral("Enabled"), "Boolean", true);
        Grava(doc, base + QStringLiteral("Caption"), "String", QString());
        Grava(doc, base + QStringLiteral("IsMacro"), "Boolean", o.IsMacro);
        Grava(doc, base + QStringLiteral("Text"), "String", o.Texto);
        Grava(doc, base + QStringLiteral("Alignment"), "Integer", o.Alinhamento);
    }
    m_texto = doc.GetXMLText();
    return m_texto;
}

void TfraLayout::LoadXML(const QString& xml)
{
    using namespace fralayout;
    TGRXMLReader doc;
    doc.SetActive(true);
    if (!xml.trimmed().isEmpty())
        doc.SetXMLText(xml);
    m_texto = xml;
    m_xmlId = doc.FindProp(QStringLiteral("XML_ID")) ? doc.XMLGUID() : TGRXMLReader::NewXMLGUID();
    m_objetos.clear();
    m_selecionado = -1;
    m_linhas = qMax(1, Inteiro(doc.FindProp(QStringLiteral("Page.Grid.Lines")), 60));
    m_colunas = qMax(1, Inteiro(doc.FindProp(QStringLiteral("Page.Grid.Column")), 80));
    const int quantos = Inteiro(doc.FindProp(QStringLiteral("Objects.Count")), 0);
    for (int n = 0; n < quantos; ++n) {
        TGRXMLProp* objeto = doc.FindProp(QStringLiteral("Objects.Object%1").arg(n));
        if (!objeto)
            continue;
        TGRObjetoLayout o;
        TGRXMLProp* texto = objeto->FindProp(QStringLiteral("Text"));
        o.Texto = texto ? texto->Value() : QString();
        o.IsMacro = Logico(objeto->FindProp(QStringLiteral("IsMacro")));
        o.Linha = Inteiro(objeto->FindProp(QStringLiteral("Position.Line")), 1);
        o.Coluna = Inteiro(objeto->FindProp(QStringLiteral("Position.Column")), 1);
        o.Linhas = Inteiro(objeto->FindProp(QStringLiteral("Size.Lines")), 1);
        o.Colunas = Inteiro(objeto->FindProp(QStringLiteral("Size.Columns")), 1);
        o.Alinhamento = qBound(0, Inteiro(objeto->FindProp(QStringLiteral("Alignment")), 0), 2);
        Ajusta(o);
        m_objetos << o;
    }
    AtualizaPagina();
}
