/*
 * Learns a 256-colour palette from blue-green-red pixels and maps colours to it. The constructor
 * runs its steps in a fixed order. Learn trains the neurons in fixed point. Unbias drops the
 * fraction bits and records each neuron's position. The palette is copied out, and BuildIndex then
 * sorts the network by green. WritePalette reads the copy and Lookup the sorted network, so the
 * indices Lookup returns match the palette's order.
 */
#include "image/NeuQuant.h"

#include <cstdlib>
#include <utility>

namespace {

constexpr int kNetBiasShift = 4;         // colour values are kept with 4 fractional bits
constexpr int kIntBiasShift = 16;        // bias and frequency fixed point
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int kBeta = kIntBias >> kBetaShift;                   // 64
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift); // 65536
// Alpha and radius decay about this many times over the sampled pixels.
constexpr int kCycles = 100;
constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;                // 1024
constexpr int kRadiusBiasShift = 6;
constexpr int kInitRadius = 32 << kRadiusBiasShift;             // 2048
constexpr int kRadiusDecrement = 30;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;                     // 256
constexpr int kAlphaRadBiasShift = kAlphaBiasShift + kRadBiasShift; // 18
constexpr int kSampleFactor = 10;
// Candidate strides in pixels: Learn takes the first of the first three that does not divide the
// byte length, otherwise the last.
constexpr size_t kPrimes[] = {499, 491, 487, 503};

} // namespace

NeuQuant::NeuQuant(std::span<const uint8_t> pixels)
{
    for (int i = 0; i < kNeurons; ++i) {
        // Starts the neurons evenly along the grey line: neuron i gets i * 16 in each channel, so
        // neuron 255 gets 4080, which is 255 with four fraction bits.
        const int v = (i << (kNetBiasShift + 8)) / kNeurons;
        network_[i] = {v, v, v, 0};
        // Each neuron starts with an equal share of the frequency, 65536 / 256 = 256.
        freq_[i] = kIntBias / kNeurons;
        bias_[i] = 0;
    }
    Learn(pixels);
    Unbias();
    colours_ = network_;
    BuildIndex();
}

void NeuQuant::Learn(std::span<const uint8_t> pixels)
{
    // Trailing bytes that do not make a whole pixel are ignored.
    const size_t length = pixels.size() - pixels.size() % 3;
    // With a sample factor of 10 this is 33, so alpha loses a 33rd at each decay step.
    const int alphadec = 30 + (kSampleFactor - 1) / 3;
    // One pixel in ten is sampled. A 100 x 100 picture has 30000 bytes, 1000 samples and a decay
    // every 10 samples; below 100 samples delta is zero and nothing decays.
    const size_t samplePixels = length / (3 * kSampleFactor);
    const size_t delta = samplePixels / kCycles;
    int alpha = kInitAlpha;
    int radius = kInitRadius;
    // The radius carries 6 fraction bits; the start of 2048 gives rad = 32, which fits the 32
    // entries of radpower_.
    int rad = radius >> kRadiusBiasShift;
    const auto setRadpower = [&] {
        // With rad 32 and alpha 1024, j = 0 gives 256 * 1024 = 262144, a full move after the shift
        // by 18, and j = 16 gives 196608, three quarters of one.
        for (int j = 0; j < rad; ++j) radpower_[j] = ((alpha * kRadBias) / (rad * rad)) * (rad * rad - j * j);
    };
    setRadpower();

    // A prime that does not divide the byte length shares only the factor 3 with it, so a stride
    // of 3 * prime stays on pixel starts and passes every pixel before repeating.
    size_t step = 3 * kPrimes[3];
    for (size_t prime : {kPrimes[0], kPrimes[1], kPrimes[2]}) {
        if (length % prime != 0) {
            step = 3 * prime;
            break;
        }
    }

    size_t position = 0;
    for (size_t i = 1; i <= samplePixels; ++i) {
        const uint8_t* p = pixels.data() + position;
        // Bytes are read as blue, green, red and scaled to the neurons' fixed point.
        const int blue = p[0] << kNetBiasShift;
        const int green = p[1] << kNetBiasShift;
        const int red = p[2] << kNetBiasShift;
        const int winner = Contest(blue, green, red);
        // The winner moves alpha / 1024 of the way to the sample; at the start alpha is 1024, so
        // it lands on the sample.
        MoveNeuron(network_[winner], alpha, kAlphaBiasShift, blue, green, red);
        if (rad != 0) MoveNeighbours(rad, winner, blue, green, red);
        // Wrapping by the remainder keeps a stride longer than a small picture inside it.
        position = (position + step) % length;
        if (delta != 0 && i % delta == 0) {
            alpha -= alpha / alphadec;
            radius -= radius / kRadiusDecrement;
            rad = radius >> kRadiusBiasShift;
            // A radius of one or less turns off neighbour moves for the rest of learning.
            if (rad <= 1) rad = 0;
            setRadpower();
        }
    }
}

// Finds the neuron nearest to the colour and, with the frequency bias, the winner; updates the bias and
// frequency of every neuron. Returns the winner.
int NeuQuant::Contest(int blue, int green, int red)
{
    int bestDistance = 0x7FFFFFFF;
    int bestBiasDistance = bestDistance;
    int best = -1;
    int bestBias = -1;
    for (int i = 0; i < kNeurons; ++i) {
        const Neuron& n = network_[i];
        const int distance = std::abs(n.blue - blue) + std::abs(n.green - green) + std::abs(n.red - red);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
        // The bias has 16 fraction bits and is brought down to the distance's 4 before it is
        // subtracted, so neurons that seldom win look nearer.
        const int biasDistance = distance - (bias_[i] >> (kIntBiasShift - kNetBiasShift));
        if (biasDistance < bestBiasDistance) {
            bestBiasDistance = biasDistance;
            bestBias = i;
        }
        // Every frequency decays by a 1024th, and its bias grows by that loss times 1024; from the
        // initial 256 the decay stays zero until a frequency reaches 1024.
        const int betaFreq = freq_[i] >> kBetaShift;
        freq_[i] -= betaFreq;
        bias_[i] += betaFreq << kGammaShift;
    }
    // Only the nearest neuron, not the biased winner, gains frequency and loses bias.
    freq_[best] += kBeta;
    bias_[best] -= kBetaGamma;
    return bestBias;
}

void NeuQuant::MoveNeuron(Neuron& n, int factor, int shift, int blue, int green, int red)
{
    // Moves each channel factor / 2^shift of the way from its value toward the sample.
    n.blue -= ((n.blue - blue) * factor) >> shift;
    n.green -= ((n.green - green) * factor) >> shift;
    n.red -= ((n.red - red) * factor) >> shift;
}

// Moves the neighbours within rad - 1 of the winner, nearer ones more, the upper side first at each distance.
void NeuQuant::MoveNeighbours(int rad, int winner, int blue, int green, int red)
{
    // The bounds are exclusive and clamped to the network: with winner 0 and rad 3, high is 3 and
    // low is -1, so neurons 1 and 2 move and none below.
    const int low = winner - rad < -1 ? -1 : winner - rad;
    const int high = winner + rad > kNeurons ? kNeurons : winner + rad;
    int j = winner + 1;
    int k = winner - 1;
    int m = 1;
    while (j < high || k > low) {
        // m is the distance from the winner; both sides at that distance share radpower_[m].
        const int factor = radpower_[m++];
        if (j < high) MoveNeuron(network_[j++], factor, kAlphaRadBiasShift, blue, green, red);
        if (k > low) MoveNeuron(network_[k--], factor, kAlphaRadBiasShift, blue, green, red);
    }
}

void NeuQuant::Unbias()
{
    for (int i = 0; i < kNeurons; ++i) {
        network_[i].blue >>= kNetBiasShift;
        network_[i].green >>= kNetBiasShift;
        network_[i].red >>= kNetBiasShift;
        // The position before sorting is the palette index Lookup returns.
        network_[i].index = i;
    }
}

// Sorts the network by green (selection sort, whole neurons) and points netindex[g] at the middle of the run of
// neurons whose green is g.
void NeuQuant::BuildIndex()
{
    int previous = 0;
    int start = 0;
    for (int i = 0; i < kNeurons; ++i) {
        int smallest = i;
        int smallValue = network_[i].green;
        for (int j = i + 1; j < kNeurons; ++j) {
            if (network_[j].green < smallValue) {
                smallest = j;
                smallValue = network_[j].green;
            }
        }
        if (smallest != i) std::swap(network_[i], network_[smallest]);
        // A new green ends the previous run. For greens 0, 0, 5 at positions 0 to 2, netindex_[0]
        // becomes (0 + 2) >> 1 = 1 and netindex_[1] to netindex_[4] become 2.
        if (smallValue != previous) {
            netindex_[previous] = (start + i) >> 1;
            for (int j = previous + 1; j < smallValue; ++j) netindex_[j] = i;
            previous = smallValue;
            start = i;
        }
    }
    // Closes the last run; greens above the largest point at the last neuron.
    netindex_[previous] = (start + kNeurons - 1) >> 1;
    for (int j = previous + 1; j < 256; ++j) netindex_[j] = kNeurons - 1;
}

void NeuQuant::WritePalette(uint8_t* palette) const
{
    for (int i = 0; i < kNeurons; ++i) {
        // Written in the unsorted order, so entry i is the neuron whose index is i.
        palette[i * 3] = static_cast<uint8_t>(colours_[i].red);
        palette[i * 3 + 1] = static_cast<uint8_t>(colours_[i].green);
        palette[i * 3 + 2] = static_cast<uint8_t>(colours_[i].blue);
    }
}

uint8_t NeuQuant::Lookup(int blue, int green, int red) const
{
    // A distance is at most 3 * 255 = 765, so the first neuron considered always beats the start
    // of 1000.
    int bestDistance = 1000;
    int best = 0;
    // Searches outward from the run with the nearest green, i upward and j downward; green must be
    // 0 to 255.
    int i = netindex_[green];
    int j = i - 1;
    const auto consider = [&](const Neuron& n, int greenDistance) {
        int distance = greenDistance + std::abs(n.blue - blue);
        // The red term is skipped once green and blue alone already lose.
        if (distance >= bestDistance) return;
        distance += std::abs(n.red - red);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = n.index;
        }
    };
    while (i < kNeurons || j >= 0) {
        if (i < kNeurons) {
            const Neuron& n = network_[i];
            const int distance = n.green - green;
            // The network is sorted by green, so once the green gap alone reaches the best
            // distance, no neuron further this way can win.
            if (distance >= bestDistance) {
                i = kNeurons;
            } else {
                ++i;
                consider(n, std::abs(distance));
            }
        }
        if (j >= 0) {
            const Neuron& n = network_[j];
            const int distance = green - n.green;
            if (distance >= bestDistance) {
                j = -1;
            } else {
                --j;
                consider(n, std::abs(distance));
            }
        }
    }
    return static_cast<uint8_t>(best);
}
