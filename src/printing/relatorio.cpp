#include "relatorio.h"

#include "codigobarras.h"
#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxrounding.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>
#include <QPdfWriter>
#include <QDir>

#include <algorithm>
#include <cmath>

std::function<void(const TRelatorioDocumento& documento)> TRelatorio::ImprimeHook;

namespace relatorioimpl {

// Text is measured once, at a fine resolution, so that the layout is the same
// whatever device draws it.
constexpr int kDpiMedida = 1200;

const QImage& DispositivoMedida()
{
    static const QImage imagem = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(qRound(kDpiMedida / 0.0254));
        i.setDotsPerMeterY(qRound(kDpiMedida / 0.0254));
        return i;
    }();
    return imagem;
}

// Height in millimetres of a text wrapped in a width.
double AlturaTexto(const QFont& fonte, double larguraMm, const QString& texto)
{
    const double pxPorMm = kDpiMedida / 25.4;
    const QFontMetricsF metricas(fonte, &DispositivoMedida());
    const QRectF caixa = metricas.boundingRect(QRectF(0, 0, larguraMm * pxPorMm, 1e7),
                                               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, texto);
    return caixa.height() / pxPorMm;
}

bool Exato(const TKxField* campo)
{
    const TFieldType tipo = campo->DataType();
    return tipo == ftBCD || tipo == ftFMTBcd || tipo == ftCurrency;
}

bool Numerico(const TKxField* campo)
{
    switch (campo->DataType()) {
    case ftSmallint: case ftInteger: case ftLargeint: case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

TKxDecimal Decimal(const TKxField* campo)
{
    if (campo->IsNull())
        return TKxDecimal();
    if (Exato(campo))
        return campo->AsBCD();
    if (campo->DataType() == ftFloat)
        return TKxDecimal::FromDouble(campo->AsFloat(), 6);
    if (Numerico(campo))
        return TKxDecimal::FromInt(campo->AsLargeInt());
    TKxDecimal valor;
    return TKxDecimal::TryParse(campo->AsString(), &valor) ? valor : TKxDecimal();
}

QString TextoDecimal(const TKxDecimal& valor, const QString& formato)
{
    if (!formato.isEmpty())
        return FormatByMask(formato, valor.ToDouble());
    return valor.ToString().replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TextoCampo(const TKxField* campo, const QString& formato)
{
    if (campo->IsNull())
        return QString();
    if (!formato.isEmpty() && Numerico(campo))
        return FormatByMask(formato, Exato(campo) ? campo->AsBCD().ToDouble() : campo->AsFloat());
    // A moment at midnight is a date: shown without the time.
    if (campo->DataType() == ftTimeStamp && campo->DisplayFormat.isEmpty() && campo->AsDateTime().time() == QTime(0, 0))
        return campo->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    return campo->DisplayText();
}

// Sums of the summed fields: one set per group level and one for the report.
struct TSomas {
    QVector<QHash<QString, TKxDecimal>> grupos;
    QHash<QString, TKxDecimal> relatorio;
};

class TMontagem {
public:
    TMontagem(const TRelatorio& relatorio, TRelatorioDocumento& documento, const QDateTime& momento)
        : m_relatorio(relatorio), m_documento(documento), m_dados(relatorio.Visao().Dados), m_momento(momento)
    {
    }

    void Pagina(const TRelatorioPagina& pagina);

private:
    void PreparaPagina(const TRelatorioPagina& pagina);
    void NovaFolha();
    void FechaFolha();
    double AlturaBanda(const TRelatorioBanda& banda) const;
    // Places a band at the current line, on a new sheet when it does not fit.
    void Coloca(const TRelatorioBanda& banda, int nivelGrupo = -1);
    // Places a detail band printed in columns in its next cell.
    void ColocaEmColuna(const TRelatorioBanda& banda);
    void Desenha(const TRelatorioBanda& banda, double topo, int nivelGrupo);
    QString TextoControle(const TRelatorioControle& controle, int nivelGrupo) const;
    TKxField* Campo(const QString& nome) const;
    QString Formato(const TRelatorioControle& controle) const;
    QString ChaveGrupo(int nivel) const;
    // Runs the band's before-print call; false when the band does not print.
    static bool Prepara(const TRelatorioBanda& banda);

    const TRelatorio& m_relatorio;
    TRelatorioDocumento& m_documento;
    TKxClientDataSet* m_dados;
    QDateTime m_momento;

    const TRelatorioPagina* m_pagina = nullptr;
    QVector<const TRelatorioBanda*> m_cabecalhos;  // page headers
    QVector<const TRelatorioBanda*> m_rodapes;     // page footers
    QVector<const TRelatorioBanda*> m_rodapesFolha; // those printing on the current sheet
    QVector<QString> m_camposGrupo;                // group levels, outer first
    QVector<QVector<const TRelatorioBanda*>> m_cabecalhosGrupo;
    QVector<QVector<const TRelatorioBanda*>> m_rodapesGrupo;
    QVector<const TRelatorioBanda*> m_detalhes;
    QVector<const TRelatorioBanda*> m_resumos;
    QStringList m_camposSomados;

    int m_gruposAbertos = 0;  // levels whose header printed on the current run
    double m_y = 0;           // next free line of the sheet, millimetres
    double m_inicioCorpo = 0; // first line under the page headers
    double m_limite = 0;      // first line of the page footers
    bool m_folhaAberta = false;
    TSomas m_somas;
    // The grid of cells of a detail band printed in columns.
    const TRelatorioBanda* m_bandaColunas = nullptr;
    int m_celula = 0;         // next cell on the sheet
    double m_topoGrade = 0;   // top of the grid on the sheet
    double m_esquerda = 0;    // left offset of the band being drawn
};

void TMontagem::PreparaPagina(const TRelatorioPagina& pagina)
{
    m_pagina = &pagina;
    for (const auto& banda : pagina.Bandas()) {
        if (!banda->Visivel)
            continue;
        switch (banda->Tipo()) {
        case TRelatorioBandaTipo::CabecalhoPagina:
            m_cabecalhos << banda.get();
            break;
        case TRelatorioBandaTipo::RodapePagina:
            m_rodapes << banda.get();
            break;
        case TRelatorioBandaTipo::Detalhe:
            m_detalhes << banda.get();
            break;
        case TRelatorioBandaTipo::Resumo:
            m_resumos << banda.get();
            break;
        case TRelatorioBandaTipo::CabecalhoGrupo:
        case TRelatorioBandaTipo::RodapeGrupo: {
            int nivel = -1;
            for (int i = 0; i < m_camposGrupo.size(); ++i)
                if (m_camposGrupo.at(i).compare(banda->CampoGrupo(), Qt::CaseInsensitive) == 0)
                    nivel = i;
            if (nivel < 0) {
                m_camposGrupo << banda->CampoGrupo();
                m_cabecalhosGrupo.append(QVector<const TRelatorioBanda*>());
                m_rodapesGrupo.append(QVector<const TRelatorioBanda*>());
                nivel = m_camposGrupo.size() - 1;
            }
            (banda->Tipo() == TRelatorioBandaTipo::CabecalhoGrupo ? m_cabecalhosGrupo : m_rodapesGrupo)[nivel]
                << banda.get();
            break;
        }
        }
        for (const auto& controle : banda->Controles())
            if (controle->Soma != TRelatorioSoma::Nenhuma && !m_camposSomados.contains(controle->CampoDado))
                m_camposSomados << controle->CampoDado;
    }
    m_somas.grupos.resize(m_camposGrupo.size());
}

TKxField* TMontagem::Campo(const QString& nome) const
{
    TKxField* campo = m_dados && m_dados->Active() ? m_dados->FindField(nome) : nullptr;
    if (!campo)
        throw EKxError(QStringLiteral("-O campo \"%1\" não existe nos dados do relatório %2.")
                           .arg(nome, m_relatorio.Nome()));
    return campo;
}

QString TMontagem::Formato(const TRelatorioControle& controle) const
{
    return controle.Formato.isEmpty() ? m_relatorio.Visao().Formato(controle.CampoDado) : controle.Formato;
}

QString TMontagem::ChaveGrupo(int nivel) const
{
    const TKxField* campo = Campo(m_camposGrupo.at(nivel));
    return campo->IsNull() ? QString() : QStringLiteral("=") + campo->AsString();
}

bool TMontagem::Prepara(const TRelatorioBanda& banda)
{
    if (banda.AntesImprimir) {
        // The band belongs to the report; only the layout holds it as const.
        auto& mutavel = const_cast<TRelatorioBanda&>(banda);
        // Each print starts from the band shown; a band hidden for one row
        // must not stay out of the next row, nor of the next layout.
        mutavel.Visivel = true;
        mutavel.AntesImprimir(mutavel);
        const bool imprime = mutavel.Visivel;
        mutavel.Visivel = true;
        return imprime;
    }
    return banda.Visivel;
}

QString TMontagem::TextoControle(const TRelatorioControle& controle, int nivelGrupo) const
{
    switch (controle.Sistema) {
    case TRelatorioSistema::NumeroFolha:
        return controle.Texto + QString::number(m_documento.Folhas.size() + controle.DeslocamentoFolha);
    case TRelatorioSistema::DataHoraImpressao:
        return controle.Texto + m_momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case TRelatorioSistema::Nenhum:
        break;
    }
    if (controle.CampoDado.isEmpty())
        return controle.Texto;
    if (controle.Soma != TRelatorioSoma::Nenhuma) {
        const bool doGrupo = controle.Soma == TRelatorioSoma::Grupo && nivelGrupo >= 0;
        const auto& somas = doGrupo ? m_somas.grupos.at(nivelGrupo) : m_somas.relatorio;
        return TextoDecimal(somas.value(controle.CampoDado), Formato(controle));
    }
    // Bands around the data (page headers on an empty report) show nothing
    // for a field when there is no row.
    if (!m_dados || !m_dados->Active() || m_dados->IsEmpty()) {
        Campo(controle.CampoDado);
        return QString();
    }
    return TextoCampo(Campo(controle.CampoDado), Formato(controle));
}

double TMontagem::AlturaBanda(const TRelatorioBanda& banda) const
{
    double altura = banda.Altura;
    for (const auto& controle : banda.Controles()) {
        if (controle->Tipo() != TRelatorioControleTipo::Memo || !controle->Visivel)
            continue;
        const QString texto = TextoControle(*controle, -1);
        const double necessaria = AlturaTexto(controle->Fonte, controle->Posicao.width(), texto);
        altura = qMax(altura, controle->Posicao.top() + qMax(necessaria, controle->Posicao.height()));
    }
    return altura;
}

void TMontagem::NovaFolha()
{
    TRelatorioFolha folha;
    folha.Layout = m_pagina->Layout();
    folha.TamanhoMm = m_pagina->TamanhoMm();
    m_documento.Folhas.append(folha);
    m_folhaAberta = true;
    m_y = m_pagina->Margens.top();
    // Page footers are prepared as the sheet starts: their height is known
    // before the rows fill it.
    double rodape = 0;
    m_rodapesFolha.clear();
    for (const TRelatorioBanda* banda : m_rodapes)
        if (Prepara(*banda)) {
            m_rodapesFolha << banda;
            rodape += AlturaBanda(*banda);
        }
    m_limite = folha.TamanhoMm.height() - m_pagina->Margens.bottom() - rodape;
    for (const TRelatorioBanda* banda : m_cabecalhos) {
        if (!Prepara(*banda))
            continue;
        const double altura = AlturaBanda(*banda);
        Desenha(*banda, m_y, -1);
        m_y += altura;
    }
    m_inicioCorpo = m_y;
}

void TMontagem::FechaFolha()
{
    if (!m_folhaAberta)
        return;
    double y = m_limite;
    for (const TRelatorioBanda* banda : m_rodapesFolha) {
        Desenha(*banda, y, -1);
        y += AlturaBanda(*banda);
    }
    m_folhaAberta = false;
}

void TMontagem::ColocaEmColuna(const TRelatorioBanda& banda)
{
    if (!Prepara(banda))
        return;
    const double altura = AlturaBanda(banda);
    const int colunas = banda.Colunas;
    auto linhasPorFolha = [&] {
        int linhas = altura > 0 ? int(std::floor((m_limite - m_topoGrade) / altura + 1e-9)) : 1;
        if (banda.MaxLinhas > 0)
            linhas = std::min(linhas, banda.MaxLinhas);
        return std::max(1, linhas);
    };
    if (m_bandaColunas != &banda) {
        m_bandaColunas = &banda;
        m_celula = 0;
        m_topoGrade = m_y;
    }
    int linhas = linhasPorFolha();
    // A grid started low on a sheet that holds no whole row goes to the next.
    if (m_celula >= linhas * colunas
        || (m_celula == 0 && m_topoGrade + altura > m_limite + 1e-6 && m_topoGrade > m_inicioCorpo + 1e-6)) {
        FechaFolha();
        NovaFolha();
        m_celula = 0;
        m_topoGrade = m_y;
        linhas = linhasPorFolha();
    }
    const int linha = banda.PorLinha ? m_celula / colunas : m_celula % linhas;
    const int coluna = banda.PorLinha ? m_celula % colunas : m_celula / linhas;
    const TRelatorioPagina& pagina = *m_pagina;
    const double util = pagina.TamanhoMm().width() - pagina.Margens.left() - pagina.Margens.right();
    const double largura =
        banda.LarguraColuna > 0 ? banda.LarguraColuna : (util - banda.EspacoColunas * (colunas - 1)) / colunas;
    m_esquerda = coluna * (largura + banda.EspacoColunas);
    Desenha(banda, m_topoGrade + linha * altura, -1);
    m_esquerda = 0;
    ++m_celula;
    const int linhasUsadas = banda.PorLinha ? (m_celula + colunas - 1) / colunas : std::min(m_celula, linhas);
    m_y = std::max(m_y, m_topoGrade + linhasUsadas * altura);
}

void TMontagem::Coloca(const TRelatorioBanda& banda, int nivelGrupo)
{
    if (banda.Tipo() == TRelatorioBandaTipo::Detalhe && banda.Colunas > 1) {
        ColocaEmColuna(banda);
        return;
    }
    m_bandaColunas = nullptr;
    if (!Prepara(banda))
        return;
    const double altura = AlturaBanda(banda);
    // A band taller than a whole sheet is printed anyway on a fresh one.
    if (m_y + altura > m_limite + 1e-6 && m_y > m_inicioCorpo + 1e-6) {
        FechaFolha();
        NovaFolha();
        // The open groups' repeating headers (outer to inner) head the new
        // sheet; a group header that caused the break repeats only the outer.
        const int ate = banda.Tipo() == TRelatorioBandaTipo::CabecalhoGrupo ? nivelGrupo : m_gruposAbertos;
        for (int nivel = 0; nivel < ate && nivel < m_cabecalhosGrupo.size(); ++nivel)
            for (const TRelatorioBanda* cabecalho : m_cabecalhosGrupo.at(nivel))
                if (cabecalho->RepeteNovaPagina && Prepara(*cabecalho)) {
                    const double h = AlturaBanda(*cabecalho);
                    Desenha(*cabecalho, m_y, nivel);
                    m_y += h;
                }
    }
    Desenha(banda, m_y, nivelGrupo);
    m_y += altura;
}

void TMontagem::Desenha(const TRelatorioBanda& banda, double topo, int nivelGrupo)
{
    const double esquerda = m_pagina->Margens.left() + m_esquerda;
    TRelatorioFolha& folha = m_documento.Folhas.last();
    const double alturaBanda = AlturaBanda(banda);
    if (banda.Fundo.isValid()) {
        TRelatorioItem fundo;
        fundo.Tipo = TRelatorioItem::ItemFundo;
        const double largura = m_bandaColunas == &banda && banda.LarguraColuna > 0
            ? banda.LarguraColuna
            : m_pagina->TamanhoMm().width() - m_pagina->Margens.left() - m_pagina->Margens.right();
        fundo.Retangulo = QRectF(esquerda, topo, largura, alturaBanda);
        fundo.Fundo = banda.Fundo;
        folha.Itens.append(fundo);
    }
    for (const auto& controle : banda.Controles()) {
        if (!controle->Visivel)
            continue;
        TRelatorioItem item;
        item.Retangulo = controle->Posicao.translated(esquerda, topo);
        item.Nome = controle->Nome();
        item.Espessura = controle->Espessura;
        switch (controle->Tipo()) {
        case TRelatorioControleTipo::Texto:
        case TRelatorioControleTipo::TextoDado:
            item.Tipo = TRelatorioItem::ItemTexto;
            item.Texto = TextoControle(*controle, nivelGrupo);
            item.Fonte = controle->Fonte;
            item.Cor = controle->Cor;
            item.Flags = int(controle->Alinhamento) | Qt::TextSingleLine | Qt::TextDontClip;
            item.Reticencias = controle->Reticencias;
            break;
        case TRelatorioControleTipo::CodigoBarras:
            item.Tipo = TRelatorioItem::ItemCodigoBarras;
            item.Texto = TextoControle(*controle, nivelGrupo).trimmed();
            item.Simbologia = controle->Simbologia;
            item.Modulo = controle->Modulo;
            if (item.Texto.isEmpty())
                continue;
            break;
        case TRelatorioControleTipo::Memo:
            item.Tipo = TRelatorioItem::ItemTexto;
            item.Texto = TextoControle(*controle, nivelGrupo);
            item.Texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            item.Fonte = controle->Fonte;
            item.Cor = controle->Cor;
            item.Flags = int(controle->Alinhamento & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextWordWrap;
            item.Retangulo.setHeight(alturaBanda - controle->Posicao.top());
            break;
        case TRelatorioControleTipo::Figura:
            if (controle->Figura.isNull())
                continue;
            item.Tipo = TRelatorioItem::ItemFigura;
            item.Figura = controle->Figura;
            break;
        case TRelatorioControleTipo::Linha:
            item.Tipo = TRelatorioItem::ItemLinha;
            break;
        case TRelatorioControleTipo::Caixa:
            item.Tipo = TRelatorioItem::ItemCaixa;
            break;
        }
        if (item.Tipo == TRelatorioItem::ItemTexto && item.Texto.isEmpty())
            continue;
        folha.Itens.append(item);
    }
}

void TMontagem::Pagina(const TRelatorioPagina& pagina)
{
    PreparaPagina(pagina);
    NovaFolha();

    const bool temDados = !m_detalhes.isEmpty() && m_dados && m_dados->Active() && !m_dados->IsEmpty();
    if (temDados) {
        const TKxBookmark marca = m_dados->GetBookmark();
        m_dados->DisableControls();
        try {
            // The group keys of every row first: a group ends where the next
            // row's key differs, and its footer shows its own last row.
            QVector<QStringList> chaves;
            for (m_dados->First(); !m_dados->Eof(); m_dados->Next()) {
                QStringList chave;
                for (int nivel = 0; nivel < m_camposGrupo.size(); ++nivel)
                    chave << ChaveGrupo(nivel);
                chaves << chave;
            }
            const int niveis = m_camposGrupo.size();
            auto primeiraDiferenca = [niveis](const QStringList& a, const QStringList& b) {
                for (int nivel = 0; nivel < niveis; ++nivel)
                    if (a.at(nivel) != b.at(nivel))
                        return nivel;
                return niveis;
            };
            int linha = 0;
            for (m_dados->First(); !m_dados->Eof(); m_dados->Next(), ++linha) {
                const int abre = linha == 0 ? 0 : primeiraDiferenca(chaves.at(linha - 1), chaves.at(linha));
                for (int nivel = abre; nivel < niveis; ++nivel) {
                    m_somas.grupos[nivel].clear();
                    m_gruposAbertos = nivel;
                    for (const TRelatorioBanda* banda : m_cabecalhosGrupo.at(nivel))
                        Coloca(*banda, nivel);
                    m_gruposAbertos = nivel + 1;
                }
                for (const QString& campo : m_camposSomados) {
                    const TKxDecimal valor = Decimal(Campo(campo));
                    for (auto& somas : m_somas.grupos)
                        somas[campo] += valor;
                    m_somas.relatorio[campo] += valor;
                }
                for (const TRelatorioBanda* banda : m_detalhes)
                    Coloca(*banda);
                const bool ultima = linha + 1 == chaves.size();
                const int fecha = ultima ? 0 : primeiraDiferenca(chaves.at(linha), chaves.at(linha + 1));
                for (int nivel = niveis - 1; nivel >= fecha; --nivel) {
                    for (const TRelatorioBanda* banda : m_rodapesGrupo.at(nivel))
                        Coloca(*banda, nivel);
                    m_gruposAbertos = nivel;
                }
            }
        } catch (...) {
            m_dados->EnableControls();
            if (m_dados->BookmarkValid(marca))
                m_dados->GotoBookmark(marca);
            throw;
        }
        m_dados->EnableControls();
        if (m_dados->BookmarkValid(marca))
            m_dados->GotoBookmark(marca);
    }
    for (const TRelatorioBanda* banda : m_resumos)
        Coloca(*banda);
    FechaFolha();
}

QRectF EmPixels(const QRectF& mm, double pxX, double pxY)
{
    return QRectF(mm.left() * pxX, mm.top() * pxY, mm.width() * pxX, mm.height() * pxY);
}

} // namespace relatorioimpl

TRelatorioPagina* TRelatorio::AdicionaPagina(const QString& nome)
{
    m_paginas.push_back(std::make_unique<TRelatorioPagina>(nome));
    return m_paginas.back().get();
}

TRelatorioPagina* TRelatorio::Pagina(const QString& nome) const
{
    for (const auto& pagina : m_paginas)
        if (pagina->Nome() == nome)
            return pagina.get();
    return nullptr;
}

TRelatorioControle* TRelatorio::Controle(const QString& nomePagina, const QString& nome) const
{
    if (const TRelatorioPagina* pagina = Pagina(nomePagina))
        return pagina->Controle(nome);
    for (const auto& pagina : m_paginas)
        if (const TRelatorioBanda* banda = pagina->Banda(nomePagina))
            return banda->Controle(nome);
    return nullptr;
}

TRelatorioDocumento TRelatorio::Gera() const
{
    TRelatorioDocumento documento;
    documento.Titulo = Titulo;
    const QDateTime momento = DataHoraImpressao.isValid() ? DataHoraImpressao : QDateTime::currentDateTime();
    if (AoIniciar)
        AoIniciar();
    for (const auto& pagina : m_paginas) {
        const QSizeF tamanho = pagina->TamanhoMm();
        if (tamanho.width() <= 0 || tamanho.height() <= 0)
            throw EKxError(QStringLiteral("-A página %1 do relatório %2 tem papel personalizado sem largura ou altura.")
                               .arg(pagina->Nome(), m_nome));
        for (const auto& banda : pagina->Bandas())
            for (const auto& controle : banda->Controles())
                if (controle->Tipo() == TRelatorioControleTipo::CodigoBarras
                    && !TCodigoBarras::Conhecida(controle->Simbologia))
                    throw EKxError(QStringLiteral("-O código de barras %1 do relatório %2 não tem um tipo conhecido.")
                                       .arg(controle->Nome(), m_nome));
        relatorioimpl::TMontagem montagem(*this, documento, momento);
        montagem.Pagina(*pagina);
    }
    return documento;
}

void TRelatorio::Imprime() const
{
    if (!ImprimeHook)
        throw EKxError(QStringLiteral("-A impressão de relatórios não está disponível neste programa."));
    ImprimeHook(Gera());
}

void TRelatorioDocumento::DesenhaFolha(QPainter& painter, int folha, double pixelsPorMmX, double pixelsPorMmY) const
{
    using relatorioimpl::EmPixels;
    for (const TRelatorioItem& item : Folhas.at(folha).Itens) {
        const QRectF ret = EmPixels(item.Retangulo, pixelsPorMmX, pixelsPorMmY);
        QPen caneta(Qt::black);
        caneta.setWidthF(qMax(1.0, item.Espessura * pixelsPorMmX));
        switch (item.Tipo) {
        case TRelatorioItem::ItemTexto:
            painter.setFont(item.Fonte);
            painter.setPen(item.Cor.isValid() ? item.Cor : QColor(Qt::black));
            if (item.Reticencias)
                painter.drawText(ret, item.Flags,
                                 QFontMetricsF(item.Fonte, painter.device())
                                     .elidedText(item.Texto, Qt::ElideRight, ret.width()));
            else
                painter.drawText(ret, item.Flags, item.Texto);
            break;
        case TRelatorioItem::ItemCodigoBarras:
            // A value the symbology cannot encode prints no bars.
            if (item.Modulo > 0)
                TCodigoBarras::Desenha(painter, ret.topLeft(), item.Modulo * pixelsPorMmX, ret.height(),
                                       item.Simbologia, item.Texto);
            else
                TCodigoBarras::DesenhaEm(painter, ret, item.Simbologia, item.Texto);
            break;
        case TRelatorioItem::ItemLinha:
            painter.setPen(caneta);
            painter.drawLine(ret.topLeft(), ret.bottomRight());
            break;
        case TRelatorioItem::ItemCaixa:
            painter.setPen(caneta);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(ret);
            break;
        case TRelatorioItem::ItemFigura:
            painter.drawImage(ret, item.Figura);
            break;
        case TRelatorioItem::ItemFundo:
            painter.fillRect(ret, item.Fundo);
            break;
        }
    }
}

void TRelatorioDocumento::Desenha(QPagedPaintDevice* device) const
{
    if (Folhas.isEmpty())
        return;
    device->setPageLayout(Folhas.first().Layout);
    QPainter painter;
    if (!painter.begin(device))
        throw EKxError(QStringLiteral("-Não foi possível iniciar a impressão do relatório %1.").arg(Titulo));
    for (int i = 0; i < Folhas.size(); ++i) {
        if (i > 0) {
            device->setPageLayout(Folhas.at(i).Layout);
            device->newPage();
        }
        DesenhaFolha(painter, i, device->logicalDpiX() / 25.4, device->logicalDpiY() / 25.4);
    }
    painter.end();
}

namespace relatorio {

// The document information as an XMP packet: title, subject, author,
// keywords, creating tool and producer.
QByteArray Xmp(const QString& titulo, const TRelatorioDocumento::TMetadados& m)
{
    const auto alt = [](const QString& texto) {
        return QStringLiteral("<rdf:Alt><rdf:li xml:lang=\"x-default\">") + texto.toHtmlEscaped() +
               QStringLiteral("</rdf:li></rdf:Alt>");
    };
    QString xmp = QStringLiteral("<?xpacket begin=\"") + QChar(0xFEFF) + QStringLiteral(
        "\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">");
    xmp += QStringLiteral("<dc:title>") + alt(titulo) + QStringLiteral("</dc:title>");
    if (!m.Assunto.isEmpty())
        xmp += QStringLiteral("<dc:description>") + alt(m.Assunto) + QStringLiteral("</dc:description>");
    if (!m.Autor.isEmpty())
        xmp += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>") + m.Autor.toHtmlEscaped() +
               QStringLiteral("</rdf:li></rdf:Seq></dc:creator>");
    if (!m.PalavrasChave.isEmpty())
        xmp += QStringLiteral("<pdf:Keywords>") + m.PalavrasChave.toHtmlEscaped() + QStringLiteral("</pdf:Keywords>");
    if (!m.Produtor.isEmpty())
        xmp += QStringLiteral("<pdf:Producer>") + m.Produtor.toHtmlEscaped() + QStringLiteral("</pdf:Producer>");
    if (!m.Criador.isEmpty())
        xmp += QStringLiteral("<xmp:CreatorTool>") + m.Criador.toHtmlEscaped() + QStringLiteral("</xmp:CreatorTool>");
    xmp += QStringLiteral("</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
    return xmp.toUtf8();
}

} // namespace relatorio

void TRelatorioDocumento::GeraPDF(const QString& fileName) const
{
    const QString destino = QDir::cleanPath(fileName);
    QSaveFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2.")
                           .arg(QDir::toNativeSeparators(destino), arquivo.errorString()));
    {
        QPdfWriter pdf(&arquivo);
        pdf.setTitle(Titulo);
        pdf.setCreator(Metadados.Criador.isEmpty() ? QStringLiteral("Kova ERP") : Metadados.Criador);
        if (!Metadados.Vazio())
            pdf.setDocumentXmpMetadata(relatorio::Xmp(Titulo, Metadados));
        try {
            Desenha(&pdf);
        } catch (...) {
            arquivo.cancelWriting();
            throw;
        }
    }
    if (!arquivo.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2.")
                           .arg(QDir::toNativeSeparators(destino), arquivo.errorString()));
}

QImage TRelatorioDocumento::Imagem(int folha, int dpi) const
{
    const TRelatorioFolha& f = Folhas.at(folha);
    const double pxPorMm = dpi / 25.4;
    QImage imagem(qRound(f.TamanhoMm.width() * pxPorMm), qRound(f.TamanhoMm.height() * pxPorMm),
                  QImage::Format_ARGB32_Premultiplied);
    imagem.setDotsPerMeterX(qRound(dpi / 0.0254));
    imagem.setDotsPerMeterY(qRound(dpi / 0.0254));
    imagem.fill(Qt::white);
    QPainter painter(&imagem);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DesenhaFolha(painter, folha, pxPorMm, pxPorMm);
    return imagem;
}
