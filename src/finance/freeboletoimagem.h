#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TFreeBoleto;
class TFreeBoletoList;
struct TDadosGerados;
struct TSacado;

// Bank slips drawn on the standard three-copy form (payer's receipt, cashier's
// copy and clearing copy with the bar code), kept in a list that the preview
// window browses, prints and saves. The receivables add one slip per title,
// save each as a picture for its e-mail and may show the whole list at the end.
// Headless: the preview window lives in the finance screens, which install it.
class TFreeBoletoImagem : public QObject {
    Q_OBJECT
public:
    explicit TFreeBoletoImagem(QObject* owner = nullptr, bool destruirBoletos = true);
    ~TFreeBoletoImagem() override;

    // Size of the form picture and where the bar code goes on it.
    static constexpr int Largura = 697;
    static constexpr int Altura = 1075;
    static constexpr int BarrasX = 16;
    static constexpr int BarrasY = 1000;
    static constexpr int BarrasAltura = 50;
    // Vertical offsets of the three copies of the form.
    static constexpr int Copias[3] = {0, 348, 699};

    // Whether the list frees its slips. Setting it drops the current list
    // (with its slips when it owned them) and starts an empty one.
    bool DestruirBoletos() const { return m_destruirBoletos; }
    void SetDestruirBoletos(bool destruir);

    // Milliseconds the preview's track bar must rest before its slip is drawn.
    int TrackBarDelay() const { return m_trackBarDelay; }
    void SetTrackBarDelay(int milissegundos) { m_trackBarDelay = milissegundos; }

    TFreeBoletoList& Boletos() const { return *m_boletos; }

    // The current slip's position in the list, from 0; -1 until a preview or
    // a save selects one.
    int Indice() const { return m_indice; }
    void SetIndice(int indice) { m_indice = indice; }
    // The slip at Indice; null when the list is empty or nothing is selected.
    TFreeBoleto* BoletoAtual() const;

    // Generates the current slip again (its bank's checks may refuse it) and
    // draws it on the form; the picture stays in Imagem.
    const QImage& DesenhaBoleto();
    const QImage& Imagem() const { return m_imagem; }

    // Shows the list in the preview window, modally, on the first slip.
    void Visualizar();
    // Draws the slip of that index and writes it as a JPEG of quality 75,
    // under a temporary name renamed when complete.
    void SalvarImagem(const QString& arquivo, int indice);

    // The preview window: installed by the finance screens at start. Without
    // one (a headless run) Visualizar is refused.
    using TVisualizador = std::function<void(TFreeBoletoImagem&)>;
    static TVisualizador SetVisualizador(TVisualizador visualizador);

    // The blank three-copy form.
    static QImage FormularioEmBranco();
    // The slip drawn with texts already generated, over the blank form.
    static QImage DesenhaDados(const TFreeBoleto& boleto, const TDadosGerados& dados);
    // Interleaved 2 of 5 elements of a bar code ("0" narrow, "1" wide), start
    // and stop included; "Erro" when it holds anything but digits.
    static QString CodificaBarras(const QString& codigo);
    // The elements as a picture 50 pixels high, 1 pixel for a narrow element
    // and 3 for a wide one, bars on the even elements; "Erro" gives a picture
    // of no width.
    static QImage DesenhaCodigoBarras(const QString& elementos);
    // The payer's last line: CEP, city and state, each " - " only after a text.
    static QString LinhaCidade(const TSacado& sacado);
    // The picture as JPEG of quality 75 under a temporary name, then renamed.
    static void GravaJpeg(const QImage& imagem, const QString& arquivo);

private:
    bool m_destruirBoletos;
    int m_trackBarDelay = 600;
    int m_indice = -1;
    std::unique_ptr<TFreeBoletoList> m_boletos;
    QImage m_imagem;
};
