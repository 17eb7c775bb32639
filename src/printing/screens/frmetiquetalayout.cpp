#include "frmetiquetalayout.h"

#include "etiqueta.h"
#include "etiquetadata.h"
#include "etiquetarave.h"
#include "formlauncher.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

namespace frmetiquetalayout {

constexpr double kPpi = TEtiquetaRave::PixelsPorPolegada;

bool BarraLayout(const QString& nome) { return nome.toUpper().contains(QLatin1String("BARRA")); }

QString Cm(int pixels)
{
    return QString::number(std::round(pixels / kPpi * 2.54 * 100) / 100, 'f', 2).replace(QLatin1Char('.'),
                                                                                          QLatin1Char(','));
}

QString Tres(int valor) { return QStringLiteral("%1").arg(valor, 3, 10, QLatin1Char('0')); }

}  // namespace frmetiquetalayout

using namespace frmetiquetalayout;

TFrmEtiquetaLayOut::TFrmEtiquetaLayOut(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("FrmEtiquetaLayOut"));
    setWindowTitle(QStringLiteral("Layout de Etiqueta"));
    auto* layout = new QVBoxLayout(ClientArea());
    plnArea = new QWidget(this);
    plnArea->setObjectName(QStringLiteral("plnArea"));
    plnArea->setAutoFillBackground(true);
    QPalette branco = plnArea->palette();
    branco.setColor(QPalette::Window, Qt::white);
    plnArea->setPalette(branco);
    plnArea->setFixedSize(359, 167);
    layout->addWidget(plnArea);
    auto* botoes = new QHBoxLayout;
    spOk = new QPushButton(QStringLiteral("&OK"), this);
    spCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    spLimpar = new QPushButton(QStringLiteral("&Limpar"), this);
    botoes->addWidget(spOk);
    botoes->addWidget(spCancelar);
    botoes->addWidget(spLimpar);
    botoes->addStretch(1);
    layout->addLayout(botoes);
    Status = new QStatusBar(this);
    layout->addWidget(Status);
    connect(spOk, &QPushButton::clicked, this, [this] {
        Posicoes = GravaPosicoes();
        accept();
    });
    connect(spCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(spLimpar, &QPushButton::clicked, this, [this] { spLimparClick(); });
}

TFrmEtiquetaLayOut::~TFrmEtiquetaLayOut() = default;

QString TFrmEtiquetaLayOut::Edita(const QString& colunas, const QString& exibicao, const QString& posicoes,
                                  const QString& modelo)
{
    TFrmEtiquetaLayOut tela(KxMainWindow());
    tela.CreateForm();
    tela.Posicoes = posicoes;
    tela.MontaCampos(colunas, exibicao);
    tela.AjustaTamanho(modelo);
    KxExecModal(&tela);
    return tela.Posicoes;
}

void TFrmEtiquetaLayOut::MontaCampos(const QString& colunas, const QString& exibicao)
{
    const QStringList nomes = colunas.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList titulos = exibicao.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < nomes.size(); ++i) {
        const QString nome = nomes[i].trimmed();
        auto* campo = new QLabel(plnArea);
        campo->setObjectName(QStringLiteral("LBL") + QString(nome).replace(QLatin1Char('+'), QStringLiteral("99")));
        campo->setToolTip(QStringLiteral("Use [Ctrl] mais as setas p/ movimentar os campos"));
        campo->setCursor(Qt::OpenHandCursor);
        TRetPosicaoLayOut posicao;
        TEtiquetaData::FindLayoutPosition(Posicoes, nome, posicao);
        const bool achou = posicao.Campo.compare(nome, Qt::CaseInsensitive) == 0;
        QPoint canto(12, 10 + 15 * i);
        if (achou)
            canto = QPoint(posicao.Coluna.toInt(), posicao.Linha.toInt());
        if (BarraLayout(nome)) {
            campo->setText(QString(80, QLatin1Char('|')));
            campo->setAutoFillBackground(true);
            campo->setBackgroundRole(QPalette::Button);
            QSize tamanho(140, 30);
            if (achou)
                tamanho = QSize(posicao.Largura.toInt(), posicao.Altura.toInt());
            campo->setGeometry(QRect(canto, tamanho));
        } else {
            campo->setText(titulos.value(i, nome));
            campo->adjustSize();
            campo->move(canto);
        }
        campo->installEventFilter(this);
        campo->show();
        m_campos << campo;
    }
}

void TFrmEtiquetaLayOut::AjustaTamanho(const QString& modelo)
{
    TEtiqueta etiqueta(TEtiqueta::Prefixo + modelo);
    etiqueta.Load();
    const auto pol = [](double cm) { return cm / 2.54; };
    const double largura = ((pol(etiqueta.LarguraPagina) - (pol(etiqueta.MargemDireita) + pol(etiqueta.MargemEsquerda)))
                            - pol(etiqueta.LarguraEntreColunas))
            / std::max(1, etiqueta.NumeroColunaPagina)
        - 0.4;
    const double altura = pol(etiqueta.AlturaEtiqueta);
    QSize area = plnArea->size();
    if (altura != 0)
        area.setHeight(int(altura * kPpi));
    if (largura > 0)
        area.setWidth(int(largura * kPpi));
    plnArea->setFixedSize(area);
}

void TFrmEtiquetaLayOut::SelecionaCampo(QLabel* campo)
{
    for (QLabel* c : std::as_const(m_campos)) {
        QFont fonte = c->font();
        fonte.setUnderline(false);
        c->setFont(fonte);
        c->setStyleSheet(QString());
    }
    m_selecionado = campo;
    if (!campo)
        return;
    QFont fonte = campo->font();
    fonte.setUnderline(true);
    campo->setFont(fonte);
    campo->setStyleSheet(QStringLiteral("color: red"));
    MostraPosicao();
}

void TFrmEtiquetaLayOut::MoveCampo(QLabel* campo, const QPoint& canto)
{
    campo->move(canto);
    if (campo == m_selecionado)
        MostraPosicao();
}

void TFrmEtiquetaLayOut::MostraPosicao()
{
    if (!m_selecionado)
        return;
    Status->showMessage(m_selecionado->text().left(20) + QStringLiteral(" Linha (cm) : ") + Cm(m_selecionado->y())
                        + QStringLiteral("  Coluna (cm) : ") + Cm(m_selecionado->x()));
}

bool TFrmEtiquetaLayOut::Tecla(int tecla, Qt::KeyboardModifiers modificadores)
{
    QLabel* c = m_selecionado;
    if (!c)
        return false;
    const QRect g = c->geometry();
    const int alturaArea = plnArea->height();
    const int larguraArea = plnArea->width();
    if (modificadores == Qt::ControlModifier) {
        if (tecla == Qt::Key_Down) {
            if (g.y() + g.height() + 2 >= alturaArea)
                return false;
            c->move(g.x(), g.y() + 1);
        } else if (tecla == Qt::Key_Up && g.y() >= 2) {
            c->move(g.x(), g.y() - 1);
        } else if (tecla == Qt::Key_Left && g.x() >= 2) {
            c->move(g.x() - 1, g.y());
        } else if (tecla == Qt::Key_Right) {
            if (g.x() + g.width() + 2 >= larguraArea)
                return false;
            c->move(g.x() + 1, g.y());
        }
    } else if (modificadores == Qt::ShiftModifier && BarraLayout(c->objectName())) {
        if (tecla == Qt::Key_Down) {
            if (g.y() + g.height() + 2 >= alturaArea)
                return false;
            c->resize(g.width(), g.height() + 1);
        } else if (tecla == Qt::Key_Up && g.y() >= 2) {
            c->resize(g.width(), g.height() - 1);
        } else if (tecla == Qt::Key_Left && g.x() >= 2) {
            c->resize(g.width() - 1, g.height());
        } else if (tecla == Qt::Key_Right) {
            if (g.x() + g.width() + 2 >= larguraArea)
                return false;
            c->resize(g.width() + 1, g.height());
            c->setText(c->text() + QLatin1Char('|'));
        }
    }
    MostraPosicao();
    return true;
}

void TFrmEtiquetaLayOut::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TGRFrmPadrao::FormKeyDown(key, shift);
    if (m_selecionado && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)
        && (shift == Qt::ControlModifier || shift == Qt::ShiftModifier)) {
        Tecla(key, shift);
        key = 0;
    }
}

bool TFrmEtiquetaLayOut::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* campo = qobject_cast<QLabel*>(objeto);
    if (campo && m_campos.contains(campo)) {
        if (evento->type() == QEvent::MouseButtonPress) {
            SelecionaCampo(campo);
            m_arrasto = static_cast<QMouseEvent*>(evento)->position().toPoint();
            return true;
        }
        if (evento->type() == QEvent::MouseMove && campo == m_selecionado) {
            const QPoint ponto = campo->mapToParent(static_cast<QMouseEvent*>(evento)->position().toPoint());
            MoveCampo(campo, ponto - m_arrasto);
            return true;
        }
    }
    return TGRFrmPadrao::eventFilter(objeto, evento);
}

QString TFrmEtiquetaLayOut::GravaPosicoes() const
{
    QStringList entradas;
    for (const QLabel* c : m_campos) {
        QString entrada = QString(c->objectName()).replace(QStringLiteral("99"), QStringLiteral("+"))
            + QStringLiteral("#linha=") + Tres(c->y()) + QStringLiteral("coluna=") + Tres(c->x());
        if (BarraLayout(c->objectName()))
            entrada += QStringLiteral("altura=") + Tres(c->height()) + QStringLiteral("largura=") + Tres(c->width());
        entradas << entrada;
    }
    return entradas.join(QLatin1Char(','));
}

void TFrmEtiquetaLayOut::spLimparClick()
{
    qDeleteAll(m_campos);
    m_campos.clear();
    m_selecionado = nullptr;
}
