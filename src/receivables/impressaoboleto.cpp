#include "impressaoboleto.h"

#include "freeboleto.h"
#include "kxexception.h"
#include "kxrounding.h"

#include <QFile>
#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace impressaoboleto {

TImpressaoBoleto::TSaida& Visualizador()
{
    static TImpressaoBoleto::TSaida saida;
    return saida;
}

TImpressaoBoleto::TSaida& Impressora()
{
    static TImpressaoBoleto::TSaida saida;
    return saida;
}

QString Data(const QDate& data)
{
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString Dinheiro(const TKxDecimal& valor)
{
    return FormatByMask(QStringLiteral("#,##0.00"), valor.ToDouble());
}

// Millimetres on the page, the painter in device units.
struct TPagina {
    QPainter& p;
    double mm;

    QRectF R(double x, double y, double l, double a) const { return QRectF(x * mm, y * mm, l * mm, a * mm); }

    void Caixa(double x, double y, double l, double a) const
    {
        p.setPen(QPen(Qt::black, 0.2 * mm));
        p.setBrush(Qt::NoBrush);
        p.drawRect(R(x, y, l, a));
    }
    void Linha(double x0, double y0, double x1, double y1, double espessura = 0.2) const
    {
        p.setPen(QPen(Qt::black, espessura * mm));
        p.drawLine(QPointF(x0 * mm, y0 * mm), QPointF(x1 * mm, y1 * mm));
    }
    void Texto(double x, double y, double l, double a, const QString& texto, double pontos, bool negrito = false,
               int alinhamento = Qt::AlignLeft | Qt::AlignVCenter) const
    {
        QFont fonte(QStringLiteral("Arial"));
        fonte.setPointSizeF(pontos);
        fonte.setBold(negrito);
        p.setFont(fonte);
        p.setPen(Qt::black);
        p.drawText(R(x + 0.8, y, std::max(0.0, l - 1.6), a), alinhamento | Qt::TextWordWrap, texto);
    }
    // A box with its caption at the top and its value below.
    void Campo(double x, double y, double l, double a, const QString& rotulo, const QString& valor,
               int alinhamento = Qt::AlignLeft, bool negrito = false) const
    {
        Caixa(x, y, l, a);
        Texto(x, y, l, 3, rotulo, 5.5, false, Qt::AlignLeft | Qt::AlignTop);
        Texto(x, y + 3, l, a - 3, valor, 8, negrito, alinhamento | Qt::AlignVCenter);
    }
};

// Interleaved 2 of 5 over the digits, bars only, stretched over the area;
// each bar's edges on whole device units so that bars of one width print alike.
void CodigoBarras(const TPagina& pagina, const QString& digitos, const QRectF& mm)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> simbolo(ZBarcode_Create(), ZBarcode_Delete);
    if (!simbolo)
        return;
    simbolo->symbology = BARCODE_C25INTER;
    simbolo->show_hrt = 0;
    const QByteArray dados = digitos.toLatin1();
    if (dados.isEmpty()
        || ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char*>(dados.constData()), int(dados.size()))
               >= ZINT_ERROR
        || ZBarcode_Buffer_Vector(simbolo.get(), 0) >= ZINT_ERROR || !simbolo->vector || simbolo->vector->width <= 0)
        return;
    const zint_vector* vetor = simbolo->vector;
    const QRectF area = pagina.R(mm.x(), mm.y(), mm.width(), mm.height());
    const double escala = area.width() / vetor->width;
    pagina.p.save();
    pagina.p.setRenderHint(QPainter::Antialiasing, false);
    pagina.p.setPen(Qt::NoPen);
    pagina.p.setBrush(Qt::black);
    for (const zint_vector_rect* barra = vetor->rectangles; barra; barra = barra->next) {
        if (barra->colour > 0 && barra->colour != 7)
            continue;
        const double x0 = std::round(area.x() + barra->x * escala);
        const double x1 = std::round(area.x() + (barra->x + barra->width) * escala);
        pagina.p.drawRect(QRectF(x0, std::round(area.y()), std::max(1.0, x1 - x0), std::round(area.height())));
    }
    pagina.p.restore();
}

}  // namespace impressaoboleto

TImpressaoBoleto::TVariaveis TImpressaoBoleto::Variaveis(const TFreeBoleto& boleto)
{
    using impressaoboleto::Data;
    using impressaoboleto::Dinheiro;
    const TDadosGerados& g = boleto.DadosGerados();
    TVariaveis v;
    const auto texto = [&v](const char* nome, const QString& valor) { v.append({QString::fromUtf8(nome), valor}); };
    const auto maiusculo = [&v](const char* nome, const QString& valor) {
        v.append({QString::fromUtf8(nome), valor.toUpper()});
    };
    maiusculo("Banco", g.NomeBanco);
    maiusculo("Cedente", boleto.Cedente.Nome);
    texto("Vencimento", Data(boleto.Vencimento));
    texto("Valor", Dinheiro(boleto.Valor));
    texto("Desconto", Dinheiro(boleto.Desconto));
    texto("Emissao", Data(boleto.DataDocumento));
    maiusculo("AgenciaCodigoCedente", g.AgenciaCodigoCedente);
    maiusculo("NossoNumero", g.NumeroBancario);
    maiusculo("NomeSacado", boleto.Sacado.Nome);
    maiusculo("NumeroDocumento", boleto.Documento);
    maiusculo("EnderecoSacado", boleto.Sacado.Endereco);
    maiusculo("BairroSacado", boleto.Sacado.Bairro);
    maiusculo("CidadeSacado", boleto.Sacado.Cidade);
    maiusculo("UFSacado", boleto.Sacado.Estado);
    maiusculo("CEPSacado", boleto.Sacado.Cep);
    for (int i = 0; i < 17; ++i)
        v.append({QStringLiteral("Mensagem%1").arg(i + 1), i < boleto.Mensagens.size() ? boleto.Mensagens.at(i) : QString()});
    maiusculo("BancoComDigito", g.CodigoBancoComDigito);
    maiusculo("LinhaDigitavel", g.LinhaDigitavel);
    texto("LocalPagamento", boleto.LocalPagamento);
    maiusculo("Carteira", boleto.Carteira);
    texto("UsoDoBanco", QString());
    maiusculo("EspecieDoc", boleto.EspecieDoc);
    maiusculo("Especie", boleto.Especie);
    maiusculo("Aceite", boleto.Aceite);
    maiusculo("CnpjSacado", boleto.Sacado.CNPJ_CPF);
    QStringList instrucoes = boleto.Instrucoes;
    while (instrucoes.size() <= 6)
        instrucoes << QStringLiteral(" ");
    for (int i = 0; i < instrucoes.size(); ++i)
        v.append({QStringLiteral("Instrucao%1").arg(i + 1), instrucoes.at(i)});
    maiusculo("CodigoBarras", g.CodigoBarras);
    maiusculo("CIP", boleto.Cip);
    return v;
}

QString TImpressaoBoleto::Valor(const TVariaveis& variaveis, const QString& nome)
{
    for (const auto& [chave, valor] : variaveis)
        if (chave == nome)
            return valor;
    return {};
}

void TImpressaoBoleto::DesenhaPagina(QPainter& pintor, double pontosPorMm, const TVariaveis& variaveis)
{
    const impressaoboleto::TPagina pg{pintor, pontosPorMm};
    const auto v = [&variaveis](const char* nome) { return Valor(variaveis, QString::fromUtf8(nome)); };
    const auto u = [](const char* texto) { return QString::fromUtf8(texto); };
    const QString pagador = v("NomeSacado") + QStringLiteral("   ") + v("CnpjSacado");
    const QString cip = v("CIP").trimmed();
    const QString desconto = v("Desconto");

    // Payer's receipt.
    pg.Texto(10, 8, 100, 8, v("Banco"), 11, true);
    pg.Texto(110, 8, 90, 8, u("RECIBO DO PAGADOR"), 10, true, Qt::AlignRight | Qt::AlignVCenter);
    pg.Campo(10, 16, 110, 10, u("Benefeciário"), v("Cedente"));
    pg.Campo(120, 16, 35, 10, u("Vencimento"), v("Vencimento"), Qt::AlignRight, true);
    pg.Campo(155, 16, 45, 10, u("Valor do Documento"), v("Valor"), Qt::AlignRight, true);
    const char* deducoes[] = {"(-) Desconto", "(-) Outras Deduções", "(+) Mora / multa", "(+) Outros Acréscimos",
                              "(=) Valor Cobrado"};
    for (int i = 0; i < 5; ++i)
        pg.Campo(10 + i * 38, 26, 38, 8, u(deducoes[i]), i == 0 ? desconto : QString(), Qt::AlignRight);
    pg.Campo(10, 34, 40, 8, u("Data de Emissão"), v("Emissao"));
    pg.Campo(50, 34, 75, 8, u("Agência / Código Beneficiário"), v("AgenciaCodigoCedente"));
    pg.Campo(125, 34, 75, 8, u("Nosso número"), v("NossoNumero"), Qt::AlignRight);
    pg.Campo(10, 42, 140, 8, u("Pagador"), pagador);
    pg.Campo(150, 42, 50, 8, u("Número do Documento"), v("NumeroDocumento"));
    pg.Campo(10, 50, 70, 8, u("Endereço"), v("EnderecoSacado"));
    pg.Campo(80, 50, 40, 8, u("Bairro / Distrito"), v("BairroSacado"));
    pg.Campo(120, 50, 40, 8, u("Município"), v("CidadeSacado"));
    pg.Campo(160, 50, 25, 8, u("CEP"), v("CEPSacado"));
    pg.Campo(185, 50, 15, 8, u("UF"), v("UFSacado"));
    pg.Caixa(10, 58, 190, 41);
    pg.Texto(10, 58, 190, 3, u("Mensagem"), 5.5, false, Qt::AlignLeft | Qt::AlignTop);
    for (int i = 0; i < 17; ++i)
        pg.Texto(10, 61 + i * 2.2, 190, 2.2, v(QStringLiteral("Mensagem%1").arg(i + 1).toLatin1().constData()), 6);
    pg.Texto(10, 100, 190, 3, u("Emitido por Kova ERP"), 5.5);
    pg.Texto(10, 104, 120, 7,
             u("Este recibo somente terá validade com a autenticação mecânica ou acompanhado do recibo de "
               "pagamento emitido pelo Banco."),
             6.5);
    pg.Texto(10, 112, 120, 4, u("Recebimento através do cheque nº ____________ do banco ____________"), 6.5);
    pg.Texto(10, 116, 120, 4, u("Esta quitação só terá validade após o pagamento do cheque pelo banco pagador."), 6.5);
    pg.Texto(130, 104, 70, 5, u("Autenticação mecânica - Recibo do Pagador"), 6.5, false,
             Qt::AlignRight | Qt::AlignVCenter);

    // The cut.
    pintor.save();
    pintor.setPen(QPen(Qt::black, 0.2 * pontosPorMm, Qt::DashLine));
    pintor.drawLine(QPointF(10 * pontosPorMm, 126 * pontosPorMm), QPointF(200 * pontosPorMm, 126 * pontosPorMm));
    pintor.restore();

    // Clearing copy.
    pg.Texto(10, 130, 48, 9, v("Banco"), 10, true);
    pg.Linha(58, 131, 58, 139, 0.5);
    pg.Texto(58, 130, 20, 9, v("BancoComDigito"), 12, true, Qt::AlignCenter);
    pg.Linha(78, 131, 78, 139, 0.5);
    pg.Texto(78, 130, 122, 9, v("LinhaDigitavel"), 10.5, true, Qt::AlignRight | Qt::AlignVCenter);
    pg.Linha(10, 139, 200, 139, 0.5);
    pg.Campo(10, 139, 140, 9, u("Local de pagamento"), v("LocalPagamento"));
    pg.Campo(150, 139, 50, 9, u("Vencimento"), v("Vencimento"), Qt::AlignRight, true);
    pg.Campo(10, 148, 140, 9, u("Benefeciário"), v("Cedente").section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r')));
    pg.Campo(150, 148, 50, 9, u("Agência / Código Benefeciário"), v("AgenciaCodigoCedente"), Qt::AlignRight);
    pg.Campo(10, 157, 30, 9, u("Data do Documento"), v("Emissao"));
    pg.Campo(40, 157, 35, 9, u("N. documento"), v("NumeroDocumento"));
    pg.Campo(75, 157, 20, 9, u("Espécie"), v("EspecieDoc"));
    pg.Campo(95, 157, 15, 9, u("Aceite"), v("Aceite"));
    pg.Campo(110, 157, 40, 9, u("Data Processamento"), v("Emissao"));
    pg.Campo(150, 157, 50, 9, u("Nosso número"), v("NossoNumero"), Qt::AlignRight);
    pg.Campo(10, 166, 30, 9, u("Uso do Banco"), v("UsoDoBanco"));
    pg.Campo(40, 166, 20, 9, u("Carteira"), v("Carteira"));
    pg.Campo(60, 166, 15, 9, u("Espécie"), v("Especie"));
    pg.Campo(75, 166, 35, 9, u("Quantidade"), QString());
    pg.Campo(110, 166, 40, 9, u("x Valor"), QString());
    pg.Campo(150, 166, 50, 9, u("Valor Documento"), v("Valor"), Qt::AlignRight, true);
    pg.Caixa(10, 175, 140, 45);
    pg.Texto(10, 175, 140, 3, u("intruções (Texto de responsabilidade do Benefeciário"), 5.5, false,
             Qt::AlignLeft | Qt::AlignTop);
    for (int i = 0; i < 7; ++i)
        pg.Texto(10, 178.5 + i * 4.2, 140, 4.2, v(QStringLiteral("Instrucao%1").arg(i + 1).toLatin1().constData()), 7.5);
    if (!cip.isEmpty()) {
        pg.Texto(10, 208, 20, 4, u("CIP"), 6.5);
        pg.Texto(30, 208, 60, 4, cip, 7.5, true);
    }
    const char* valores[] = {"(-) Desconto /  Abatimento", "(-) Outras deduções", "(+) Mora / Multa",
                             "(+) Outros Acréscimos", "(=) Valor Cobrado"};
    for (int i = 0; i < 5; ++i)
        pg.Campo(150, 175 + i * 9, 50, 9, u(valores[i]),
                 i == 0 && desconto != QLatin1String("0,00") ? desconto : QString(), Qt::AlignRight);
    pg.Caixa(10, 220, 190, 20);
    pg.Texto(10, 220, 30, 3, u("Pagador"), 5.5, false, Qt::AlignLeft | Qt::AlignTop);
    pg.Texto(20, 220, 180, 4.5, pagador, 8);
    pg.Texto(20, 224.5, 180, 4.5, v("EnderecoSacado") + QStringLiteral("  ") + v("BairroSacado"), 8);
    pg.Texto(20, 229, 180, 4.5,
             v("CEPSacado") + QStringLiteral("  ") + v("CidadeSacado") + QStringLiteral(" - ") + v("UFSacado"), 8);
    pg.Texto(10, 235, 120, 5, u("Sacador / Avalista"), 5.5);
    impressaoboleto::CodigoBarras(pg, v("CodigoBarras"), QRectF(12, 243, 103, 13));
    pg.Texto(120, 241, 80, 5, u("Autenticação mecânica - Ficha de compensação"), 6.5, false,
             Qt::AlignRight | Qt::AlignVCenter);
}

void TImpressaoBoleto::Desenha(QPagedPaintDevice& dispositivo, const QList<const TFreeBoleto*>& boletos)
{
    if (boletos.isEmpty())
        return;
    QPainter pintor;
    if (!pintor.begin(&dispositivo))
        throw EKxError(QString::fromUtf8("-Não foi possível iniciar o desenho do boleto."));
    const double pontosPorMm = dispositivo.logicalDpiX() / 25.4;
    bool primeira = true;
    for (const TFreeBoleto* boleto : boletos) {
        if (!primeira)
            dispositivo.newPage();
        primeira = false;
        DesenhaPagina(pintor, pontosPorMm, Variaveis(*boleto));
    }
    pintor.end();
}

void TImpressaoBoleto::ExportaBoletoPdf(const TFreeBoleto& boleto, const QString& arquivo)
{
    const QString temporario = arquivo + QStringLiteral(".part");
    QFile::remove(temporario);
    {
        QPdfWriter pdf(temporario);
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Boleto"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        Desenha(pdf, {&boleto});
    }
    if (!QFile::exists(temporario))
        throw EKxError(QString::fromUtf8("-Não foi possível gravar o arquivo %1.").arg(arquivo));
    if (QFile::exists(arquivo) && !QFile::remove(arquivo)) {
        QFile::remove(temporario);
        throw EKxError(QString::fromUtf8("-Não foi possível substituir o arquivo %1.").arg(arquivo));
    }
    if (!QFile::rename(temporario, arquivo)) {
        QFile::remove(temporario);
        throw EKxError(QString::fromUtf8("-Não foi possível gravar o arquivo %1.").arg(arquivo));
    }
}

void TImpressaoBoleto::SetVisualizador(TSaida visualizador)
{
    impressaoboleto::Visualizador() = std::move(visualizador);
}

void TImpressaoBoleto::SetImpressora(TSaida impressora)
{
    impressaoboleto::Impressora() = std::move(impressora);
}

void TImpressaoBoleto::VisualizaBoletos(const QList<const TFreeBoleto*>& boletos)
{
    if (!impressaoboleto::Visualizador())
        throw EKxError(QString::fromUtf8("-A visualização de boletos não está disponível."));
    impressaoboleto::Visualizador()(boletos);
}

void TImpressaoBoleto::ImprimeBoletos(const QList<const TFreeBoleto*>& boletos)
{
    if (!impressaoboleto::Impressora())
        throw EKxError(QString::fromUtf8("-A impressão de boletos não está disponível."));
    impressaoboleto::Impressora()(boletos);
}
